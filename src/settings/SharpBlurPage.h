#pragma once
// The Sharp/Blur page (page 1 of PagePanel2): sharpening, luminance sharpening, noise reduction and
// blur. Every slider refreshes the live preview; each "C" button sets its sliders back to 0.

#include "settings/SettingsPage.h"

namespace settings {

class SharpBlurPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;

    void encodeUnsharpenIntensity_valueChanged();
    void encodeSharpenLuninance_valueChanged();
    void encodeNoisereductionNoiselevel_valueChanged();
    void encodeNoisereductionSharpness_valueChanged();
    void encodeBlurLevel_valueChanged();
    void HUDButton5_Action();
    void HUDButton11_Action();
    void HUDButton7_Action();
    void HUDButton12_Action();
};

} // namespace settings
