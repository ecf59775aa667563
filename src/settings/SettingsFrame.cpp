/*
 * Describes the controls of the window's frame and handles its Preview button and OFF/ON switch.
 * PagePanel1 holds the rest: HUDToolbar21 and PagePanel3 on page 0, HUDToolbar1, PagePanel2, the
 * button and the switch on page 1. The switch keeps no state of its own: painting and clicking
 * both use PreviewToggle, while opening and redrawing the preview go through the settings hooks.
 */
#include "settings/SettingsFrame.h"

#include "core/Translations.h"
#include "platform/MessageBox.h"
#include "settings/Canvas.h"
#include "settings/ControlKinds.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/PagePanel.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsHooks.h"
#include "widgets/BundleResources.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDStyle.h"

#include <QPainter>

namespace settings {

namespace {
// The count must cover the highest page index that a control names, since containerOf throws for a
// page that does not exist: 5 panels allow pages 0 to 4.
SpecBuilder<PagePanel> panel(ControlTable& t, const QString& name, const Place& place, int pages) {
    return t.add<PagePanel>(name, place).values([pages](PagePanel& p) {
        p.setPanelCount(pages);
        p.setValue(0);
    });
}
} // namespace

void SettingsFrame::addControls(ControlTable& t) {
    // With no parent it sits on the window itself; the roster must make it before the controls
    // that name it.
    panel(t, "PagePanel1", Place{{}, -1, QRect(0, 0, 400, 548)}, 2);
    button(t, "HUDButton4", onPage("PagePanel1", 1, 102, 517, 100, 18), Translations::_Preview())
        .bind([this](HUDButton& b) {
            connect(&b, &HUDButton::Action, this, &SettingsFrame::HUDButton4_Action);
        });
    t.add<HUDToolbar>("HUDToolbar1", onPage("PagePanel1", 1, 1, 0, 399, 54)).values([](HUDToolbar& bar) {
        for (int n = 1; n <= bar.tabCount(); ++n)
            bar.setActiveToolbar(n, false);
    });
    t.add<HUDToolbar2>("HUDToolbar21", onPage("PagePanel1", 0, 1, 0, 399, 54)).values([](HUDToolbar2& bar) {
        for (int n = 1; n <= bar.tabCount(); ++n)
            bar.setActiveToolbar(n, false);
    });
    t.add<Canvas>("Canvas1", onPage("PagePanel1", 1, 225, 517, 109, 20)).bind([this](Canvas& c) {
        c.Paint = [this](Canvas& canvas, QPainter& p) { Canvas1_Paint(canvas, p); };
        c.MouseDown = [this](Canvas& canvas, int x, int y) { return Canvas1_MouseDown(canvas, x, y); };
        c.MouseUp = [this](Canvas& canvas, int x, int y) { Canvas1_MouseUp(canvas, x, y); };
    });
    panel(t, "PagePanel3", onPage("PagePanel1", 0, 0, 55, 400, 459), 2);
    panel(t, "PagePanel2", onPage("PagePanel1", 1, 0, 54, 400, 458), 5);
}

void SettingsFrame::HUDButton4_Action() {
    // Also false while the hook is empty, so the message appears then too.
    if (!hasSelection()) {
        platform::MsgBox(QStringLiteral("No image file selected to preview"));
        return;
    }
    openPreview();
}

void SettingsFrame::Canvas1_Paint(Canvas&, QPainter& p) {
    p.setPen(QColor(200, 200, 200));
    p.setFont(hud::font(11));
    p.drawText(QPoint(0, 12), QStringLiteral("OFF"));
    // The model, not the preview window: painting never creates a window.
    const QImage& picture = PreviewToggle::instance().togglePreview()
                                ? BundleResources::HUD2toolsswitchLeftN2x()
                                : BundleResources::HUD2toolsswitchRightN2x();
    // Draws the 74 x 32 source at half size, from x 25 to 62, between the two words.
    if (!picture.isNull()) p.drawImage(QRect(25, 0, 37, 16), picture, QRect(0, 0, 74, 32));
    p.drawText(QPoint(65, 12), QStringLiteral("ON"));
}

bool SettingsFrame::Canvas1_MouseDown(Canvas&, int, int) {
    return true;
}

void SettingsFrame::Canvas1_MouseUp(Canvas& canvas, int, int) {
    PreviewToggle& toggle = PreviewToggle::instance();
    // The state flips before the repaint and the redraw, so both see the new value.
    toggle.setTogglePreview(!toggle.togglePreview());
    canvas.update();
    refreshPreview();
}

} // namespace settings
