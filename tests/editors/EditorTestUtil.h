#pragma once
// Helpers for the editor tests: photos as a camera writes them (stored sideways with an
// Orientation tag, a DPI and an sRGB profile), a settings window whose browser selection is one
// file, the two editors opened through their buttons, and mouse drags sent with QTest.

#include "TestWaits.h"
#include "editors/CropWindow.h"
#include "editors/EditorLinks.h"
#include "editors/WatermarkWindow.h"
#include "imaging/Image.h"
#include "settings/Canvas.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsTestUtil.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDTextField.h"

#include <QProcess>
#include <QTest>

#include <vips/vips8>

namespace editortest {

using vips::VImage;

// A picture whose colours change everywhere: a gradient (red across, green down) or, for exact
// alignment checks, grey-ish noise in which no two places look alike.
inline VImage gradientPicture(int w, int h) {
    imaging::ensureVips();
    VImage xy = VImage::xyz(w, h);
    VImage x = xy[0] * (255.0 / (w - 1)), y = xy[1] * (255.0 / (h - 1));
    return x.bandjoin(y)
        .bandjoin(128)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

inline VImage texturePicture(int w, int h) {
    imaging::ensureVips();
    auto band = [&](int seed) {
        return VImage::gaussnoise(
            w, h, VImage::option()->set("mean", 128.0)->set("sigma", 30.0)->set("seed", seed));
    };
    return band(1)
        .bandjoin(band(2))
        .bandjoin(band(3))
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The JPEG a camera held sideways writes of `shown`: the frame stored turned a quarter to the left,
// Exif Orientation 6 (turn it right to view), `dpi` DPI, an sRGB profile. Full chroma, quality 95.
inline QString cameraJpeg(const VImage& shown, const QString& path, int dpi = 300) {
    shown.rot270()
        .copy(VImage::option()->set("xres", dpi / 25.4)->set("yres", dpi / 25.4))
        .jpegsave(path.toUtf8().constData(), VImage::option()
                                                 ->set("Q", 95)
                                                 ->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF)
                                                 ->set("profile", "srgb"));
    QProcess exiv2;
    exiv2.start(QStringLiteral("exiv2"), {"-M", "set Exif.Image.Orientation 6", path});
    if (!exiv2.waitForFinished(30000) || exiv2.exitCode() != 0) return {};
    return path;
}

// A fresh settings window with the editors linked and `selected` as the browser's selection.
inline SettingsWindow* freshSettings(const QString& selected) {
    SettingsWindow* w = settingstest::freshWindow();
    editors::installLinks();
    settings::hooks().hasSelection = [] { return true; };
    settings::hooks().firstSelectedImagePath = [selected] { return selected; };
    return w;
}

// The crop fields of the Image page, as typed: X, Y, width, height.
inline QStringList cropFields(SettingsWindow* w) {
    return {w->encodeCropPosX()->text(), w->encodeCropPosY()->text(), w->encodeCropWidth()->text(),
            w->encodeCropHeight()->text()};
}

inline void setCropFields(SettingsWindow* w, const QStringList& f) {
    w->encodeCropPosX()->setText(f[0]);
    w->encodeCropPosY()->setText(f[1]);
    w->encodeCropWidth()->setText(f[2]);
    w->encodeCropHeight()->setText(f[3]);
}

inline void click(QWidget* w, QPoint at = {10, 8}) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// Edit Cropping, as the user presses it; the editor once its picture is shown.
inline CropWindow* openCropEditor(SettingsWindow* w, int timeoutMs = testwaits::kWorkMs) {
    click(w->HUDButton1());
    CropWindow* c = CropWindow::existing();
    if (!c) return nullptr;
    if (!QTest::qWaitFor([&] { return !CropWindow::existing() || !c->loading(); }, timeoutMs)) return nullptr;
    return CropWindow::existing();
}

// Set Pos, as the user presses it; the editor once its rebuilds have arrived.
inline WatermarkWindow* openWatermarkEditor(SettingsWindow* w, int timeoutMs = testwaits::kWorkMs) {
    click(w->ButtonSetWaterMarkPos());
    WatermarkWindow* e = WatermarkWindow::existing();
    if (!e || !e->isVisible()) return nullptr;
    if (!QTest::qWaitFor([&] { return !WatermarkWindow::existing() || !e->loading(); }, timeoutMs))
        return nullptr;
    return WatermarkWindow::existing();
}

// A press at `from`, the button held through each point of `path`, and the release at its last.
inline void drag(QWidget* w, QPoint from, const QList<QPoint>& path) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (const QPoint& p : path)
        QTest::mouseMove(w, p);
    QTest::mouseRelease(w, Qt::LeftButton, {}, path.isEmpty() ? from : path.last());
}

} // namespace editortest
