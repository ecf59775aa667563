/*
 * Lays the page out as rows at fixed coordinates and routes its events. addControls describes each
 * control and binds the interactive ones to the handlers below, where a value change asks for a
 * preview refresh. A reset button only assigns slider values; the refresh then comes back through
 * those sliders' own handlers. Control names are the shared key: the reset lists here and the
 * engine source table both look controls up by them, so a rename has to be made in all of these
 * places.
 */
#include "settings/EffectsPage.h"

#include "core/Translations.h"
#include "settings/AdjustRows.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"

namespace settings {

namespace {
Place effects(int left, int top, int width, int height) {
    // The panel and page index are fixed here for every control, so moving the page within the
    // panel means changing this one number.
    return onPage("PagePanel2", 3, left, top, width, height);
}
} // namespace

void EffectsPage::addControls(ControlTable& t) {
    using P = EffectsPage;
    heading(t, "Label18", effects(15, 71, 66, 17), Translations::_Posterize());
    // Each section line ends at x = 380: 93 + 287 here, 108 + 272 and 62 + 318 further down. When
    // a heading needs more room, change left and width together to keep that edge.
    line(t, "HUDLine7", effects(93, 74, 287, 13));
    // The value labels differ in left and width but share the right edge 178 (15 + 163, 33 + 145,
    // 13 + 165), so their right-aligned text ends 12 pixels before the controls at 190.
    valueLabel(t, "Label13", effects(15, 93, 163, 17), Translations::_Level());
    // The designer value 0 is repeated in HUDButton6_Action; the two must stay equal for the
    // button to restore the opening state.
    slider(t, "encodePosterizeLevel", effects(190, 96, 139, 17), 48, 0, false)
        .bind(onValueChanged(this, &P::encodePosterizeLevel_valueChanged));
    resetButton(t, "HUDButton6", effects(346, 92, 28, 24)).bind(onAction(this, &P::HUDButton6_Action));

    heading(t, "Label15", effects(15, 120, 81, 17), Translations::_SepiaTones());
    line(t, "HUDLine9", effects(108, 124, 272, 13));
    valueLabel(t, "Label22", effects(33, 144, 145, 17), Translations::_Level());
    slider(t, "encodeSepiaTonesLevel", effects(190, 148, 139, 17), 100, 0, false)
        .bind(onValueChanged(this, &P::encodeSepiaTonesLevel_valueChanged));
    resetButton(t, "HUDButton8", effects(346, 144, 28, 24)).bind(onAction(this, &P::HUDButton8_Action));

    heading(t, "Label44", effects(13, 172, 52, 17), Translations::_Edges());
    line(t, "HUDLine17", effects(62, 176, 318, 13));
    valueLabel(t, "Label45", effects(33, 195, 145, 17), Translations::_Level());
    // This slider runs to 10000, not to 100 like sepia, and its value reaches the engine settings
    // unscaled, so code using the field has to expect that range.
    slider(t, "encodeEdgesLevel", effects(190, 199, 139, 17), 10000, 0, false)
        .bind(onValueChanged(this, &P::encodeEdgesLevel_valueChanged));
    resetButton(t, "HUDButton10", effects(346, 195, 28, 24)).bind(onAction(this, &P::HUDButton10_Action));

    heading(t, "Label73", effects(13, 220, 91, 17), Translations::_LineOverlay());
    line(t, "HUDLine24", effects(108, 224, 272, 13));
    checkbox(t, "encodeLineOverlayEnable", effects(42, 249, 332, 20), "Enable Line Overlay", false)
        .bind(onAction(this, &P::encodeLineOverlayEnable_Action));
    valueLabel(t, "Label74", effects(13, 270, 165, 17), Translations::_NoiseLevel());
    // The line overlay sliders start at 7, 71, 100, 10 and 50 from top to bottom, and
    // HUDButton17_Action holds the same numbers.
    slider(t, "encodeLineOverlayNoiseLevel", effects(190, 274, 139, 17), 100, 7, false)
        .bind(onValueChanged(this, &P::encodeLineOverlayNoiseLevel_valueChanged));
    valueLabel(t, "Label75", effects(13, 294, 165, 17), Translations::_Sharpness());
    slider(t, "encodeLineOverlaySharpness", effects(190, 296, 139, 17), 100, 71, false)
        .bind(onValueChanged(this, &P::encodeLineOverlaySharpness_valueChanged));
    valueLabel(t, "Label76", effects(13, 315, 165, 17), Translations::_EdgeIntensity());
    slider(t, "encodeLineOverlayEdgeIntensity", effects(190, 319, 139, 17), 100, 100, false)
        .bind(onValueChanged(this, &P::encodeLineOverlayEdgeIntensity_valueChanged));
    // One button serves all five line overlay sliders, including the two placed below it.
    resetButton(t, "HUDButton17", effects(346, 314, 28, 24)).bind(onAction(this, &P::HUDButton17_Action));
    valueLabel(t, "Label77", effects(13, 338, 165, 17), Translations::_Threshold());
    slider(t, "encodeLineOverlayThreshold", effects(190, 342, 139, 17), 100, 10, false)
        .bind(onValueChanged(this, &P::encodeLineOverlayThreshold_valueChanged));
    valueLabel(t, "Label78", effects(15, 361, 163, 17), Translations::_Contrast());
    slider(t, "encodeLineOverlayContrast", effects(190, 365, 139, 17), 100, 50, false)
        .bind(onValueChanged(this, &P::encodeLineOverlayContrast_valueChanged));

    heading(t, "Label80", effects(13, 378, 98, 17), "Photo Effect");
    line(t, "HUDLine25", effects(108, 383, 272, 13));
    valueLabel(t, "Label81", effects(15, 404, 163, 17), "Type");
    // The engine settings take the row's index, not its text: Disabled is 0 and Noir is 5.
    // Inserting or reordering rows therefore changes what an index means, while rewording a row
    // does not.
    popup(t, "encodePhotoEffect", effects(190, 405, 139, 18),
          {"Disabled", "Instant", "Fade", "Chrome", "Mono", "Noir", "Process", "Tonal", "Transfer"})
        .bind(onChange(this, &P::encodePhotoEffect_Change));

    heading(t, "Label39", effects(15, 430, 50, 17), "Misc.");
    line(t, "HUDLine14", effects(62, 434, 318, 13));
    checkbox(t, "encodeComicFX", effects(42, 458, 332, 20), Translations::_ApplyComicEffect(), false)
        .bind(onAction(this, &P::encodeComicFX_Action));
    checkbox(t, "encodeInvertColors", effects(42, 483, 332, 20), Translations::_InvertColors(), false)
        .bind(onAction(this, &P::encodeInvertColors_Action));
}

void EffectsPage::encodePosterizeLevel_valueChanged() {
    // No value is passed on, so the handlers stay alike and a new control needs only a binding to
    // one like this.
    refreshPreview();
}
void EffectsPage::encodeSepiaTonesLevel_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeEdgesLevel_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeLineOverlayNoiseLevel_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeLineOverlaySharpness_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeLineOverlayEdgeIntensity_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeLineOverlayThreshold_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeLineOverlayContrast_valueChanged() {
    refreshPreview();
}
void EffectsPage::encodeInvertColors_Action() {
    refreshPreview();
}
void EffectsPage::encodeComicFX_Action() {
    refreshPreview();
}
void EffectsPage::encodeLineOverlayEnable_Action() {
    // The overlay sliders are left as they are, so switching the box off and on again keeps their
    // settings.
    refreshPreview();
}
// The preview first, then the watermark-position editor.
void EffectsPage::encodePhotoEffect_Change() {
    refreshPreview();
    refreshWatermarkEditor();
}

void EffectsPage::HUDButton6_Action() {
    // Setting a slider that already stands at 0 changes nothing and so causes no refresh.
    resetSliders(window(), {{"encodePosterizeLevel", 0}});
}
void EffectsPage::HUDButton8_Action() {
    resetSliders(window(), {{"encodeSepiaTonesLevel", 0}});
}
void EffectsPage::HUDButton10_Action() {
    resetSliders(window(), {{"encodeEdgesLevel", 0}});
}
void EffectsPage::HUDButton17_Action() {
    // Each slider that really moves refreshes the preview by itself: with noise at 20 and the
    // others at their start values, only noise reports a change; with all five moved there are
    // five reports. The enable box is not part of the reset.
    resetSliders(window(), {{"encodeLineOverlayNoiseLevel", 7},
                            {"encodeLineOverlaySharpness", 71},
                            {"encodeLineOverlayEdgeIntensity", 100},
                            {"encodeLineOverlayThreshold", 10},
                            {"encodeLineOverlayContrast", 50}});
}

} // namespace settings
