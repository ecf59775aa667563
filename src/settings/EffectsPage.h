#pragma once
// The Effects page (page 3 of PagePanel2): posterize, sepia, edges, line overlay, the photo effect,
// comic effect and invert. Every value control refreshes the live preview (the photo effect also
// the watermark-position editor); each "C" button sets its sliders back to their designer values.
// No control here enables or dims another.

#include "settings/SettingsPage.h"

namespace settings {

class EffectsPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;

    void encodePosterizeLevel_valueChanged();
    void encodeSepiaTonesLevel_valueChanged();
    void encodeEdgesLevel_valueChanged();
    void encodeLineOverlayNoiseLevel_valueChanged();
    void encodeLineOverlaySharpness_valueChanged();
    void encodeLineOverlayEdgeIntensity_valueChanged();
    void encodeLineOverlayThreshold_valueChanged();
    void encodeLineOverlayContrast_valueChanged();
    void encodeInvertColors_Action();
    void encodeComicFX_Action();
    void encodeLineOverlayEnable_Action();
    void encodePhotoEffect_Change();
    void HUDButton6_Action();
    void HUDButton8_Action();
    void HUDButton10_Action();
    void HUDButton17_Action();
};

} // namespace settings
