#pragma once
// The Effects page (page 3 of PagePanel2): photo effects and filters.

#include "settings/SettingsPage.h"

namespace settings {

class EffectsPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
};

} // namespace settings
