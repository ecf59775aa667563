#pragma once
// The Adjust page (page 0 of PagePanel2): colour adjustments.

#include "settings/SettingsPage.h"

namespace settings {

class AdjustPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;

    void encodeSaturation_valueChanged();
    void encoderContrast_valueChanged();
};

} // namespace settings
