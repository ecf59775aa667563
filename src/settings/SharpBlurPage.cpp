/*
 * Lays out the sharpening, noise and blur rows and connects their sliders and reset buttons. A
 * slider handler passes no value on: it only calls refreshPreview(), which reaches the preview's
 * hook when the preview is shown. The reset buttons hand resetSliders() the names of their sliders
 * with the value 0. The name strings tie specs, roster and resets together, so a renamed control
 * must change in each of them.
 */
#include "settings/SharpBlurPage.h"

#include "core/Translations.h"
#include "settings/AdjustRows.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDSlider.h"

namespace settings {

namespace {
// Coordinates are relative to the window, not to the page; makeControl subtracts the container's
// origin. PagePanel2 starts at y 54, so a top of 70 lies 16 below the panel's top.
Place sharpBlur(int left, int top, int width, int height) {
    return onPage("PagePanel2", 1, left, top, width, height);
}
} // namespace

void SharpBlurPage::addControls(ControlTable& t) {
    using P = SharpBlurPage;
    heading(t, "Label17", sharpBlur(13, 70, 73, 17), Translations::_Sharpen());
    line(t, "HUDLine6", sharpBlur(81, 74, 299, 13));
    valueLabel(t, "Label12", sharpBlur(20, 96, 158, 17), Translations::_Intensity());
    // Handlers are attached through bind, which makeControl runs after the starting values are
    // set, so building the page does not trigger a refresh from here.
    slider(t, "encodeUnsharpenIntensity", sharpBlur(190, 100, 139, 18), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeUnsharpenIntensity_valueChanged));
    resetButton(t, "HUDButton5", sharpBlur(346, 96, 28, 24)).bind(onAction(this, &P::HUDButton5_Action));

    heading(t, "Label40", sharpBlur(13, 127, 139, 17), Translations::_SharpenLuminance());
    line(t, "HUDLine15", sharpBlur(164, 131, 216, 13));
    valueLabel(t, "Label41", sharpBlur(20, 153, 158, 17), Translations::_Sharpness());
    // Keep this spelling: CreateControls throws std::logic_error for a name outside the roster,
    // and HUDButton11_Action resets the slider by the same string.
    slider(t, "encodeSharpenLuninance", sharpBlur(190, 157, 139, 18), 300, 0, false)
        .bind(onValueChanged(this, &P::encodeSharpenLuninance_valueChanged));
    resetButton(t, "HUDButton11", sharpBlur(346, 153, 28, 24)).bind(onAction(this, &P::HUDButton11_Action));

    heading(t, "Label20", sharpBlur(13, 183, 119, 17), Translations::_NoiseReduction());
    line(t, "HUDLine8", sharpBlur(138, 187, 242, 13));
    valueLabel(t, "Label14", sharpBlur(20, 213, 158, 17), Translations::_Level());
    slider(t, "encodeNoisereductionNoiselevel", sharpBlur(190, 217, 139, 18), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeNoisereductionNoiselevel_valueChanged));
    // One button serves two sliders, so it sits at y 227, between the label tops at 213 and 245.
    resetButton(t, "HUDButton7", sharpBlur(346, 227, 28, 24)).bind(onAction(this, &P::HUDButton7_Action));
    valueLabel(t, "Label21", sharpBlur(13, 245, 165, 17), Translations::_Sharpness());
    slider(t, "encodeNoisereductionSharpness", sharpBlur(190, 249, 139, 18), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeNoisereductionSharpness_valueChanged));

    heading(t, "Label49", sharpBlur(13, 274, 100, 17), Translations::_GaussianBlur());
    line(t, "HUDLine20", sharpBlur(125, 278, 255, 13));
    valueLabel(t, "Label50", sharpBlur(13, 303, 165, 17), Translations::_Level());
    slider(t, "encodeBlurLevel", sharpBlur(190, 306, 139, 18), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeBlurLevel_valueChanged));
    resetButton(t, "HUDButton12", sharpBlur(346, 303, 28, 24)).bind(onAction(this, &P::HUDButton12_Action));
}

void SharpBlurPage::encodeUnsharpenIntensity_valueChanged() {
    refreshPreview();
}
void SharpBlurPage::encodeSharpenLuninance_valueChanged() {
    refreshPreview();
}
void SharpBlurPage::encodeNoisereductionNoiselevel_valueChanged() {
    refreshPreview();
}
void SharpBlurPage::encodeNoisereductionSharpness_valueChanged() {
    refreshPreview();
}
void SharpBlurPage::encodeBlurLevel_valueChanged() {
    // Costs little while the preview is hidden, as refreshPreview() stops at its visibility test.
    refreshPreview();
}

void SharpBlurPage::HUDButton5_Action() {
    resetSliders(window(), {{"encodeUnsharpenIntensity", 0}});
}
void SharpBlurPage::HUDButton11_Action() {
    resetSliders(window(), {{"encodeSharpenLuninance", 0}});
}
void SharpBlurPage::HUDButton7_Action() {
    // Both noise reduction sliders go back together; the other reset buttons each name a single
    // slider.
    resetSliders(window(), {{"encodeNoisereductionNoiselevel", 0}, {"encodeNoisereductionSharpness", 0}});
}
void SharpBlurPage::HUDButton12_Action() {
    resetSliders(window(), {{"encodeBlurLevel", 0}});
}

} // namespace settings
