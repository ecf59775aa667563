/*
 * Enables or disables the resize and crop controls by name and sets their opacity to match. The
 * height side is dimmed last in both cases, so a caller that wants it usable must switch it on
 * afterwards, as applyResolutionChange does through applySizeSides.
 */
#include "settings/ONOFFOptions.h"

#include "settings/Dimming.h"
#include "settings/SettingsWindow.h"

#include <QWidget>

namespace GlobalFunctions {

void ONOFFOptions(bool on) {
    SettingsWindow* w = SettingsWindow::instance();
    const double alpha = on ? 1.0 : 0.8;
    auto both = [&](QWidget* c) {
        c->setEnabled(on);
        settings::setAlpha(c, alpha);
    };
    // These names must match the ones given in ImagePage::addControls.
    for (const char* name : {"encodeWidth", "encodeHeight", "Label16", "Label33", "encodeUnit",
                             "encodeWidthFixed", "encodeHeightFixed", "Label3", "Label32", "Label63",
                             "encodeScaleProportioneel", "encodeOnlyScaleDownwards"})
        both(w->control<QWidget>(name));
    settings::setAlpha(w->control<QWidget>("HUDBackground1"), alpha);
    settings::setAlpha(w->control<QWidget>("HUDBackground2"), alpha);
    for (const char* name : {"encodeCropPosX", "encodeCropWidth", "encodeCropPosY", "encodeCropHeight",
                             "Label57", "Label58", "Label59", "Label60", "Label61", "Label62"})
        both(w->control<QWidget>(name));
    // Has to follow the loops, which have just given the height controls the state of `on`; run
    // earlier, the dimming would be overwritten.
    settings::dim(w->control<QWidget>("encodeHeight"));
    settings::setAlpha(w->control<QWidget>("HUDBackground2"), 0.8);
    settings::dim(w->control<QWidget>("Label32"));
    settings::dim(w->control<QWidget>("Label33"));
}

} // namespace GlobalFunctions
