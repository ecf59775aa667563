#pragma once
// The Tags page (page 1 of PagePanel3): metadata copy and removal, and the new original date with
// its date picker n3.

#include "settings/SettingsPage.h"

namespace settings {

class TagsPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
};

} // namespace settings
