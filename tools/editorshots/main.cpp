// vantrell_editorshots FOLDER: the two editors as the user sees them, opened through the settings
// window's Edit Cropping and Set Pos buttons on a generated landscape photo (stored sideways with
// an Orientation tag, as a camera writes it) that the settings turn a quarter (and, for the
// watermark, resize to 1500 pixels), after a crop has been drawn and the watermark dragged with the
// mouse. The editors place themselves. Writes crop-editor.png, watermark-editor.png and
// watermark-editor-image.png (the windows) and crop-editor-screen.png and
// watermark-editor-screen.png (the whole screen, for the placement beside the settings window;
// run it under a window manager); then, with the editor open, the Image page's turn undone and the
// picture mirrored across: watermark-editor-followed.png and watermark-editor-followed-screen.png.
#include "core/GlobalProperties.h"
#include "editors/CropWindow.h"
#include "editors/EditorLinks.h"
#include "editors/WatermarkWindow.h"
#include "imaging/Image.h"
#include "settings/Canvas.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <vips/vips8>

#include <cstdio>

using vips::VImage;

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void click(QWidget* w, QPoint at = {10, 8}) {
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton);
    send(w, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// A press, the pointer moved in ten steps with the button held, and the release.
void drag(QWidget* w, QPoint from, QPoint to) {
    send(w, QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 10; ++i) {
        QMouseEvent e(QEvent::MouseMove, from + (to - from) * i / 10, w->mapToGlobal(from), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    send(w, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// A landscape: sky, sun, two ranges of hills and a meadow, 3000 x 2000 as viewed.
QString makePhoto(const QTemporaryDir& tmp) {
    const int W = 3000, H = 2000;
    VImage xy = VImage::xyz(W, H);
    VImage x = xy[0], y = xy[1];
    auto colour = [&](double r, double g, double b) { return VImage::black(W, H).new_from_image({r, g, b}); };
    VImage sky = colour(70, 120, 200) + (y / H) * VImage::black(W, H).new_from_image({110, 90, 40});
    VImage im = sky;
    VImage sun = ((x - 2200) * (x - 2200) + (y - 450) * (y - 450)) < 160 * 160;
    im = sun.ifthenelse(colour(255, 236, 170), im);
    // vips takes degrees.
    VImage far = y > ((x * 0.31).sin() * 90 + (x * 1.1).sin() * 25 + 1050);
    im = far.ifthenelse(colour(92, 110, 140), im);
    VImage near = y > ((x * 0.17 + 40).sin() * 120 + (x * 0.6).cos() * 30 + 1350);
    im = near.ifthenelse(colour(62, 120, 60) + (y - 1350) / 40.0, im);
    VImage noise = VImage::gaussnoise(W, H, VImage::option()->set("sigma", 6.0)->set("mean", 0.0));
    im = (im + noise)
             .cast(VIPS_FORMAT_UCHAR)
             .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const QString path = tmp.filePath("landscape.jpg");
    im.rot270()
        .copy(VImage::option()->set("xres", 300 / 25.4)->set("yres", 300 / 25.4))
        .jpegsave(path.toUtf8().constData(), VImage::option()->set("Q", 92)->set("profile", "srgb"));
    QProcess::execute("exiv2", {"-M", "set Exif.Image.Orientation 6", path});
    return path;
}

// A round blue logo with a white ring, transparent around it.
QString makeLogo(const QTemporaryDir& tmp) {
    const int S = 360;
    VImage xy = VImage::xyz(S, S);
    VImage d = ((xy[0] - S / 2) * (xy[0] - S / 2) + (xy[1] - S / 2) * (xy[1] - S / 2)).pow(0.5);
    VImage rgb = (d < S / 2 - 30)
                     .ifthenelse(VImage::black(S, S).new_from_image({30, 90, 200}),
                                 VImage::black(S, S).new_from_image({255, 255, 255}));
    VImage alpha = (d < S / 2).ifthenelse(255, 0);
    const QString path = tmp.filePath("logo.png");
    rgb.bandjoin(alpha)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(path.toUtf8().constData());
    return path;
}

template <class W> bool settle(W* w) {
    for (int i = 0; i < 400 && w && w->loading(); ++i)
        wait(25);
    wait(300);
    return w && !w->loading();
}

bool saveScreen(const QDir& dir, const char* name) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const bool ok = screen && screen->grabWindow(0).save(dir.filePath(QString::fromLatin1(name)));
    if (!ok) std::fprintf(stderr, "vantrell_editorshots: cannot write %s\n", name);
    return ok;
}

bool save(QWidget* w, const QDir& dir, const char* name) {
    const bool ok = w->grab().save(dir.filePath(QString::fromLatin1(name)));
    if (!ok) std::fprintf(stderr, "vantrell_editorshots: cannot write %s\n", name);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrell_editorshots FOLDER\n");
        return 2;
    }
    imaging::ensureVips();
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir tmp;
    const QString photo = makePhoto(tmp), logo = makeLogo(tmp);
    editors::installLinks();
    settings::hooks().hasSelection = [] { return true; };
    settings::hooks().firstSelectedImagePath = [photo] { return photo; };

    SettingsWindow* s = SettingsWindow::instance();
    s->move(40, 60);
    s->show();
    s->encodeRotate()->setListIndex(1);     // 90 degrees: the crop cuts the turned picture
    s->encodeResolution()->setListIndex(2); // Crop
    s->encodeUnit()->setListIndex(0);
    s->encodeCropPosX()->setText("300");
    s->encodeCropPosY()->setText("250");
    s->encodeCropWidth()->setText("1500");
    s->encodeCropHeight()->setText("1000");
    click(s->HUDButton1());
    CropWindow* c = CropWindow::existing();
    if (!settle(c)) return 1;
    // Move the rectangle right and down, then widen it by its bottom-right corner with the ratio kept.
    drag(c->Canvas1(), {210, 150}, {260, 190});
    click(c->RecKeepAspectRatio(), {8, 12});
    const QPoint corner(GlobalProperties::croprecX + GlobalProperties::croprecwidth - 4,
                        GlobalProperties::croprecY + GlobalProperties::croprecheight - 4);
    drag(c->Canvas1(), corner, corner + QPoint(90, 30));
    wait(300);
    bool ok = save(c, dir, "crop-editor.png") && saveScreen(dir, "crop-editor-screen.png");
    c->close();

    // Resized to 1500 pixels wide, then turned: the picture the watermark is stamped on.
    s->encodeResolution()->setListIndex(1);
    s->encodeUnit()->setListIndex(0);
    s->encodeScaleProportioneel()->setValue(true);
    s->encodeWidth()->setText("1500");
    s->encodeTextWatermark()->setValue(true);
    s->WatermarkTXT()->setText("Vantrell");
    s->WatermarkTextFontSize()->setListIndex(15); // 136
    s->WatermarkPosLeft()->setText("5");
    s->WatermarkPosTop()->setText("8");
    click(s->ButtonSetWaterMarkPos());
    WatermarkWindow* e = WatermarkWindow::existing();
    if (!settle(e)) return 1;
    drag(e->Canvas1(), {e->logoPosX + 20, e->logoPosY + 20}, {e->logoPosX + 120, e->logoPosY + 300});
    wait(300);
    ok = save(e, dir, "watermark-editor.png") && saveScreen(dir, "watermark-editor-screen.png") && ok;

    // Both kinds on: the picture is what the batch stamps, so the editor shows the picture.
    s->encodeImageWatermark()->setValue(true);
    s->VideoWaterMarkFile()->setText(logo);
    s->VideoWatermarkRotate()->setListIndex(0); // rebuilds the open editor
    if (!settle(e)) return 1;
    ok = save(e, dir, "watermark-editor-image.png") && ok;

    // The Image page changed while the editor is open: it follows at once.
    s->encodeRotate()->setListIndex(0);
    s->encodeHorizontalMirror()->setValue(true);
    if (!settle(e)) return 1;
    ok = save(e, dir, "watermark-editor-followed.png") &&
         saveScreen(dir, "watermark-editor-followed-screen.png") && ok;
    return ok ? 0 : 1;
}
