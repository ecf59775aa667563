/*
 * Sets up the four output-side tabs and turns a click into a highlight change, a page switch or a
 * flip of the window. Tabs are numbered by their place in the constructor's list, not by screen
 * position, so Filters is 2 though it stands third from the left. Image and Tags move this bar's
 * own flag; Filters sets flags on the other bar instead.
 */
#include "settings/HUDToolbar2.h"

#include "core/Translations.h"
#include "settings/HUDToolbar.h"
#include "settings/PagePanel.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/BundleResources.h"
#include "widgets/WindowTransitionModule.h"

HUDToolbar2::HUDToolbar2(QWidget* parent)
    : TabBar(parent, {
                         {QRect(0, 0, 67, 54), BundleResources::Resize, QPoint(17, 7),
                          [] { return Translations::_Image(); }},
                         {QRect(132, 0, 67, 54), BundleResources::RoundImage, QPoint(17, 7),
                          [] { return Translations::_Filters(); }},
                         {QRect(66, 0, 67, 54), BundleResources::RemoveTag, QPoint(17, 7),
                          [] { return Translations::_Tags(); }},
                         {QRect(333, 0, 67, 54), BundleResources::SaveAs, QPoint(17, 7),
                          [] { return Translations::save(); }},
                     }) {}

void HUDToolbar2::released(int n) {
    SettingsWindow* w = SettingsWindow::instance();
    switch (n) {
    case 1: // Image
        makeActive(1);
        invalidate({1, 2, 3});
        w->PagePanel3()->setValue(0);
        w->PagePanel2()->setValue(0);
        break;
    case 2: { // Filters: to the adjustment side, always on its Adjust page
        // Taken before any panel changes, because flip needs the state from before the turn.
        const WindowTransitionModule::Snapshot before(w);
        w->HUDToolbar1()->setActiveToolbar(1, true);
        // Back leaves flag 4 set on that bar, so it is cleared here and Adjust alone is lit.
        w->HUDToolbar1()->setActiveToolbar(4, false);
        w->PagePanel2()->setValue(0);
        w->PagePanel1()->setValue(1);
        settings::flip(before, false);
        break;
    }
    case 3: // Tags
        makeActive(3);
        invalidate({1, 2, 3});
        w->PagePanel3()->setValue(1);
        w->PagePanel2()->setValue(0);
        break;
    case 4: // Save
        // No makeActive here: the page stays, so its tab keeps the flag.
        invalidate({1, 2, 3});
        settings::openPresetNameDialog();
        break;
    default:
        break;
    }
}
