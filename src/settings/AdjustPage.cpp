/*
 * Lays out the settings page for image adjustments and ties its controls to the live preview.
 * addControls() enters each row in the control table with a fixed position, and gives sliders and
 * boxes a starting value and a handler that only asks for a new preview. The reset buttons put
 * sliders back by control name, so a name or starting value changed in addControls() must be
 * changed in the matching reset handler too.
 */
#include "settings/AdjustPage.h"

#include "core/Translations.h"
#include "settings/AdjustRows.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDSlider.h"

namespace settings {

namespace {
// Rows get their place through this helper, so the panel they belong to is named once and the
// calls below hold only left, top, width and height.
Place adjust(int left, int top, int width, int height) {
    return onPage("PagePanel2", 0, left, top, width, height);
}
} // namespace

void AdjustPage::addControls(ControlTable& t) {
    using P = AdjustPage;
    // Color Adjust: 0 to 200 with the neutral 100 in the middle, gamma 0 to 150 around 75.
    heading(t, "Label19", adjust(20, 70, 87, 17), Translations::_ColorAdjust());
    line(t, "HUDLine10", adjust(119, 74, 261, 13));
    // Captions differ in left and width but end 12 pixels before their slider: here 13 + 165 = 178
    // against 190, and the Hue caption reaches the same 178 as 20 + 158. Moving a caption's left
    // edge means changing its width by the same amount.
    valueLabel(t, "Label9", adjust(13, 92, 165, 17), Translations::_Brightness());
    slider(t, "encodeBrightness", adjust(190, 96, 140, 18), 200, 100, true)
        .bind(onValueChanged(this, &P::encodeBrightness_valueChanged));
    valueLabel(t, "Label10", adjust(13, 119, 165, 17), Translations::_Contrast());
    slider(t, "encoderContrast", adjust(190, 123, 140, 18), 200, 100, true)
        .bind(onValueChanged(this, &P::encoderContrast_valueChanged));
    valueLabel(t, "Label11", adjust(13, 146, 165, 17), Translations::_Saturation());
    slider(t, "encodeSaturation", adjust(190, 151, 140, 18), 200, 100, true)
        .bind(onValueChanged(this, &P::encodeSaturation_valueChanged));
    // Stands beside the Saturation row but resets the whole group, including the Gamma and Hue
    // rows below it.
    resetButton(t, "HUDButton3", adjust(346, 148, 28, 24)).bind(onAction(this, &P::HUDButton3_Action));
    valueLabel(t, "Label37", adjust(13, 174, 165, 17), Translations::_Gamma());
    slider(t, "encodeGammaAdjust", adjust(190, 178, 140, 18), 150, 75, true)
        .bind(onValueChanged(this, &P::encodeGammaAdjust_valueChanged));
    valueLabel(t, "Label38", adjust(20, 201, 158, 17), Translations::_Hue());
    // Unlike the four sliders above, hue rests at the low end of its range, 0 of 600, and passes
    // false as its last argument, as the other sliders that start at 0 do.
    slider(t, "encodeHUEAdjust", adjust(190, 205, 140, 18), 600, 0, false)
        .bind(onValueChanged(this, &P::encodeHUEAdjust_valueChanged));

    // Exposure Adjust.
    heading(t, "Label35", adjust(13, 228, 128, 17), Translations::_ExposureAdjust());
    line(t, "HUDLine13", adjust(143, 231, 237, 13));
    valueLabel(t, "Label36", adjust(102, 250, 76, 17), "EV");
    slider(t, "encodeExposureAdjust", adjust(190, 254, 139, 18), 500, 0, false)
        .bind(onValueChanged(this, &P::encodeExposureAdjust_valueChanged));
    resetButton(t, "HUDButton9", adjust(346, 251, 28, 24)).bind(onAction(this, &P::HUDButton9_Action));

    // HighLight Shadow.
    heading(t, "Label51", adjust(13, 279, 134, 17), Translations::_HighLightShadow());
    line(t, "HUDLine21", adjust(143, 283, 241, 13));
    valueLabel(t, "Label52", adjust(20, 306, 158, 17), Translations::_HighLight());
    slider(t, "encodeHighLightLevel", adjust(190, 310, 139, 17), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeHighLightLevel_valueChanged));
    // Its top, 318, lies between the slider tops 310 and 339, since one button resets both rows.
    resetButton(t, "HUDButton13", adjust(346, 318, 28, 24)).bind(onAction(this, &P::HUDButton13_Action));
    valueLabel(t, "Label53", adjust(13, 335, 165, 17), Translations::_Shadow());
    // This is the slider under the Shadow caption, whatever its name suggests. The reset handler
    // finds it by this name, so the two must stay equal.
    slider(t, "encodeHighLightRadius", adjust(190, 339, 139, 17), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeHighLightRadius_valueChanged));

    // Vibrance.
    heading(t, "Label54", adjust(13, 362, 77, 17), Translations::_Vibrance());
    line(t, "HUDLine22", adjust(81, 366, 299, 13));
    valueLabel(t, "Label55", adjust(20, 386, 157, 17), Translations::_VibranceAmount());
    slider(t, "encodeVibranceLevel", adjust(189, 390, 139, 17), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeVibranceLevel_valueChanged));
    resetButton(t, "HUDButton14", adjust(346, 385, 28, 24)).bind(onAction(this, &P::HUDButton14_Action));

    // Misc.
    heading(t, "Label43", adjust(13, 415, 58, 17), Translations::_Misc());
    line(t, "HUDLine16", adjust(68, 419, 312, 13));
    // The boxes report through onAction, like the buttons, where the sliders use onValueChanged.
    // No reset button on this page changes them.
    checkbox(t, "encodeAutoLevel", adjust(42, 441, 338, 19), Translations::_AutoEnhanceLevels(), false)
        .bind(onAction(this, &P::encodeAutoLevel_Action));
    checkbox(t, "encodeRemoveTransparency", adjust(42, 469, 338, 19), Translations::_RemoveAlphaChannel(),
             false)
        .bind(onAction(this, &P::encodeRemoveTransparency_Action));
}

// The handlers pass no value on: the preview reads the settings window's controls when it builds
// its request. The preview window also follows the controls itself, and the scheduler drops the
// second request for the same picture.
void AdjustPage::encodeBrightness_valueChanged() {
    refreshPreview();
}
void AdjustPage::encoderContrast_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeSaturation_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeGammaAdjust_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeHUEAdjust_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeExposureAdjust_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeHighLightLevel_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeHighLightRadius_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeVibranceLevel_valueChanged() {
    refreshPreview();
}
void AdjustPage::encodeAutoLevel_Action() {
    refreshPreview();
}
// The preview does not remove the alpha channel, but follows the box as every other control.
void AdjustPage::encodeRemoveTransparency_Action() {
    refreshPreview();
}

// These numbers repeat the starting values given in addControls(): 100 is the middle of 0 to 200,
// 75 the middle of 0 to 150, and hue goes back to 0. If only one side is changed, a reset no
// longer restores the state the page opens with.
void AdjustPage::HUDButton3_Action() {
    resetSliders(window(), {{"encodeBrightness", 100},
                            {"encoderContrast", 100},
                            {"encodeSaturation", 100},
                            {"encodeGammaAdjust", 75},
                            {"encodeHUEAdjust", 0}});
}
void AdjustPage::HUDButton9_Action() {
    resetSliders(window(), {{"encodeExposureAdjust", 0}});
}
// Covers both sliders of the group, highlight and shadow, so neither can be reset alone from here.
void AdjustPage::HUDButton13_Action() {
    resetSliders(window(), {{"encodeHighLightLevel", 0}, {"encodeHighLightRadius", 0}});
}
void AdjustPage::HUDButton14_Action() {
    resetSliders(window(), {{"encodeVibranceLevel", 0}});
}

} // namespace settings
