#pragma once
// The Sharp/Blur page (page 1 of PagePanel2): sharpening, noise reduction and blur.

#include "settings/SettingsPage.h"

namespace settings {

class SharpBlurPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
};

} // namespace settings
