/*
 * Keeps the width and height groups in step with the Keep Aspect Ratio and Fixed check marks. The
 * three handlers react to a changed mark and may change others, while applySizeSides() only reads
 * the marks and derives the look from them. Setting a mark in code can run that box's own handler,
 * so the order of calls matters.
 */
#include "settings/SizeGroup.h"

#include "settings/Dimming.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDBackground.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDTextField.h"

#include <QLabel>

namespace settings {

namespace {

void widthGroup(SettingsWindow& w, bool on) {
    setActive(w.encodeWidth(), on);
    setActive(w.Label3(), on);
    setActive(w.Label16(), on);
    setAlpha(w.HUDBackground1(), on ? 1.0 : 0.8);
}

void heightGroup(SettingsWindow& w, bool on) {
    setActive(w.encodeHeight(), on);
    setAlpha(w.HUDBackground2(), on ? 1.0 : 0.8);
    setActive(w.Label32(), on);
    setActive(w.Label33(), on);
}

} // namespace

void keepAspectRatioChanged(SettingsWindow& w) {
    HUDCheckbox* widthFixed = w.encodeWidthFixed();
    HUDCheckbox* heightFixed = w.encodeHeightFixed();
    if (w.encodeScaleProportioneel()->Value()) {
        activate(widthFixed);
        widthFixed->setValue(true); // its handler activates the width group, dims the height group
        activate(heightFixed);
        heightFixed->setValue(false);
        dim(w.encodeHeight());
        setAlpha(w.HUDBackground2(), 0.8);
        dim(w.Label32());
        dim(w.Label33());
        activate(w.encodeWidth());
    } else {
        // Both boxes end up unchecked, and their handlers return early for that, so the groups
        // have to be activated here.
        widthFixed->setEnabled(false);
        widthFixed->setValue(false);
        setAlpha(widthFixed, 0.8);
        dim(heightFixed);
        heightFixed->setValue(false);
        activate(w.encodeWidth());
        activate(w.encodeHeight());
        activate(w.Label3());
        activate(w.Label16());
        activate(w.Label32());
        activate(w.Label33());
        setAlpha(w.HUDBackground1(), 1.0);
        setAlpha(w.HUDBackground2(), 1.0);
    }
}

void widthFixedChanged(SettingsWindow& w) {
    // Stops the two handlers from calling each other without end: checking one box unchecks the
    // other, whose handler then returns here or at its twin test.
    if (!w.encodeWidthFixed()->Value()) return;
    w.encodeHeightFixed()->setValue(false);
    widthGroup(w, true);
    heightGroup(w, false);
}

void heightFixedChanged(SettingsWindow& w) {
    if (!w.encodeHeightFixed()->Value()) return;
    w.encodeWidthFixed()->setValue(false);
    heightGroup(w, true);
    widthGroup(w, false);
}

void applySizeSides(SettingsWindow& w, int mode) {
    // Both sides are typed in this mode, so the marks are not consulted and the Fixed boxes stay
    // as they are.
    if (mode == 3) {
        widthGroup(w, true);
        heightGroup(w, true);
        return;
    }
    const bool keep = w.encodeScaleProportioneel()->Value();
    setActive(w.encodeWidthFixed(), keep);
    setActive(w.encodeHeightFixed(), keep);
    // With keep on and the height box checked, only the height group is active; with neither box
    // checked, only the width group; with keep off, both.
    const bool heightGiven = keep && w.encodeHeightFixed()->Value();
    widthGroup(w, !keep || !heightGiven);
    heightGroup(w, !keep || heightGiven);
}

} // namespace settings
