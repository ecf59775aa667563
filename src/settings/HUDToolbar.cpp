#include "settings/HUDToolbar.h"

#include "core/Translations.h"
#include "settings/PagePanel.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/BundleResources.h"
#include "widgets/WindowTransitionModule.h"

namespace {
// The PagePanel2 page each tab shows; Back (tab 4) shows none.
constexpr int kPageOfTab[] = {-1, 0, 1, 2, -1, 3, 4};
} // namespace

HUDToolbar::HUDToolbar(QWidget* parent)
    : TabBar(parent, {
                         {QRect(0, 0, 67, 54), BundleResources::ConvertColors, QPoint(17, 7),
                          [] { return Translations::_Adjust(); }},
                         {QRect(132, 0, 67, 54), BundleResources::blurtofx, QPoint(17, 7),
                          [] { return Translations::_SharpBlur(); }},
                         {QRect(257, 0, 67, 54), BundleResources::Watermark, QPoint(17, 8),
                          [] { return Translations::_Watermark(); }},
                         {QRect(333, 0, 67, 54), BundleResources::Rotate, QPoint(17, 8),
                          [] { return Translations::_Back(); }},
                         {QRect(198, 0, 60, 54), BundleResources::RoundImage, QPoint(14, 7),
                          [] { return Translations::_Effects(); }, true},
                         // The one label that is the same in every language.
                         {QRect(66, 0, 67, 54), BundleResources::HistoImage, QPoint(17, 7),
                          [] { return QStringLiteral("Histogram"); }},
                     }) {}

void HUDToolbar::released(int n) {
    SettingsWindow* w = SettingsWindow::instance();
    if (n == 4) { // Back
        const WindowTransitionModule::Snapshot before(w);
        w->PagePanel1()->setValue(0);
        settings::flip(before, true);
        // The bar is no longer shown; Filters clears the flag before it is shown again.
        makeActive(4);
        invalidateAll();
        return;
    }
    if (n < 1 || n > 6) return;
    makeActive(n);
    invalidateAll();
    w->PagePanel2()->setValue(kPageOfTab[n]);
}
