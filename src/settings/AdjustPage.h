#pragma once
// The Adjust page (page 0 of PagePanel2): colour, exposure, highlight and shadow, vibrance, auto
// level and alpha removal. Every slider and check box refreshes the live preview; each "C" button
// puts its group of sliders back to their designer values (each slider that changes then
// refreshes through its own handler).

#include "settings/SettingsPage.h"

namespace settings {

class AdjustPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;

    void encodeBrightness_valueChanged();
    void encoderContrast_valueChanged();
    void encodeSaturation_valueChanged();
    void encodeGammaAdjust_valueChanged();
    void encodeHUEAdjust_valueChanged();
    void encodeExposureAdjust_valueChanged();
    void encodeHighLightLevel_valueChanged();
    void encodeHighLightRadius_valueChanged();
    void encodeVibranceLevel_valueChanged();
    void encodeAutoLevel_Action();
    void encodeRemoveTransparency_Action();
    void HUDButton3_Action();
    void HUDButton9_Action();
    void HUDButton13_Action();
    void HUDButton14_Action();
};

} // namespace settings
