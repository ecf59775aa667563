// vantrell_previewshots FOLDER: the live preview beside the settings window as a user sees them on
// a 1600 x 1000 screen, on a generated camera photo: just opened; after dragging the Saturation
// and Gamma sliders; with the switch on ON-side "OFF" (the original); with a text watermark and
// a turn; with a crop that leaves nothing (the reason shown); with the settings window near the
// screen's middle; and with the date chosen as the text on a scan without one. Writes
// preview-opened.png, preview-sliders-moved.png, preview-original.png,
// preview-watermark-turned.png, preview-crop-outside.png, preview-beside-settings-centred.png and
// preview-date-fallback.png (the screen area holding both windows).
#include "preview/PreviewFixtures.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewWindow.h"
#include "settings/Canvas.h"
#include "settings/HUDToolbar.h"
#include "settings/PagePanel.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"
#include "widgets/HudTestUtil.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void settle(PreviewWindow* p) {
    QTest::qWaitFor(
        [p] {
            return !p->scheduler().busy() && p->lastPicture().generation == p->scheduler().requestCount();
        },
        60000);
    QTest::qWait(300); // painted
}

// A drag of the slider's knob to a fraction of its track, in small moves as a hand makes them.
void drag(HUDSlider* s, double to) {
    const double from = s->width() * double(s->value()) / std::max(1.0, double(s->Maximum()));
    hudtest::press(s, QPointF(from, 8));
    for (int i = 1; i <= 12; ++i) {
        hudtest::drag(s, QPointF(from + (to * s->width() - from) * i / 12.0, 8));
        QTest::qWait(15);
    }
    hudtest::release(s, QPointF(to * s->width(), 8));
}

bool shoot(const QDir& dir, const char* name, SettingsWindow* w, PreviewWindow* p) {
    const QRect both = w->frameGeometry().united(p->frameGeometry()).adjusted(-12, -12, 12, 12);
    const QPixmap shot = w->screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height());
    const bool ok = shot.save(dir.filePath(QString::fromLatin1(name)));
    if (!ok) std::fprintf(stderr, "vantrell_previewshots: cannot write %s\n", name);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrell_previewshots FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir tmp;
    const QString photo = previewtest::photoJpeg(tmp.filePath("DSC_0193.jpg"), 1800, 1200);
    if (photo.isEmpty()) return 1;
    SettingsWindow* w = SettingsWindow::instance();
    preview::installLinks();
    settings::hooks().hasSelection = [] { return true; };
    QString selected = photo;
    settings::hooks().firstSelectedImagePath = [&selected] { return selected; };
    w->move(60, 60);
    w->PagePanel1()->setValue(1);
    w->show();
    QTest::qWait(300);

    hudtest::press(w->HUDButton4(), QPointF(50, 9));
    hudtest::release(w->HUDButton4(), QPointF(50, 9));
    PreviewWindow* p = PreviewWindow::existing();
    settle(p);
    bool ok = shoot(dir, "preview-opened.png", w, p);

    drag(w->encodeSaturation(), 0.9);
    drag(w->encodeGammaAdjust(), 0.3);
    settle(p);
    ok &= shoot(dir, "preview-sliders-moved.png", w, p);

    Canvas* toggle = w->control<Canvas>("Canvas1");
    hudtest::press(toggle, QPointF(40, 8));
    hudtest::release(toggle, QPointF(40, 8));
    settle(p);
    ok &= shoot(dir, "preview-original.png", w, p);
    hudtest::press(toggle, QPointF(40, 8));
    hudtest::release(toggle, QPointF(40, 8));

    QWidget* watermarkTab = w->HUDToolbar1()->tabCanvas(3);
    hudtest::press(watermarkTab, QPointF(20, 20));
    hudtest::release(watermarkTab, QPointF(20, 20));
    w->encodeTextWatermark()->setValue(true);
    w->WatermarkTXT()->setText(QStringLiteral("Vantrell Watermark"));
    w->encoderWatermarktransparency()->setValue(85);
    w->VideoWatermarkPos()->setListIndex(5);
    w->encodeRotate()->setListIndex(1); // the Image page's turn, read at the next pass
    w->VideoWatermarkRotate()->setListIndex(0);
    settle(p);
    ok &= shoot(dir, "preview-watermark-turned.png", w, p);

    w->encodeRotate()->setListIndex(0);
    w->encodeResolution()->setListIndex(2);
    w->encodeCropPosX()->setText(QStringLiteral("5000"));
    hudtest::press(w->HUDButton4(), QPointF(50, 9));
    hudtest::release(w->HUDButton4(), QPointF(50, 9));
    settle(p);
    ok &= shoot(dir, "preview-crop-outside.png", w, p);

    // The settings window a little right of the screen's middle: the preview opens in the wider
    // free side, sized to it, off the settings window's controls.
    p->close();
    w->encodeResolution()->setListIndex(0);
    w->encodeCropPosX()->setText(QStringLiteral("0"));
    const QRect area = w->screen()->availableGeometry();
    w->move(area.center().x() - w->frameGeometry().width() / 2 + 60, area.top() + 40);
    QTest::qWait(300);
    hudtest::press(w->HUDButton4(), QPointF(50, 9));
    hudtest::release(w->HUDButton4(), QPointF(50, 9));
    settle(p);
    ok &= shoot(dir, "preview-beside-settings-centred.png", w, p);

    // "Print EXIF date as text" on a scan without a date: the watermark text stands in for it.
    selected = tmp.filePath("scan.png");
    previewtest::photoPixels(1500, 1000).pngsave(selected.toUtf8().constData());
    w->WatermarkTXT()->setText(QStringLiteral("Hello"));
    w->encodeaddWatermarkDate()->setValue(true);
    hudtest::press(w->HUDButton4(), QPointF(50, 9));
    hudtest::release(w->HUDButton4(), QPointF(50, 9));
    settle(p);
    ok &= shoot(dir, "preview-date-fallback.png", w, p);
    return ok ? 0 : 1;
}
