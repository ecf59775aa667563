// vantrell_adjustshots FOLDER: the settings window's five adjustment pages as the program opens
// them, reached through their tabs, with the watermark page also after "Add Text Watermark" and the
// histogram page also after Update Histogram on a generated photo with the green channel levelled.
// Writes adjust-page.png, sharpblur-page.png, watermark-page.png,
// watermark-page-text.png, effects-page.png, histogram-page-empty.png and
// histogram-page.png.
#include "settings/Canvas.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/HistogramJob.h"
#include "settings/HistogramPage.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <vips/vips8>

#include <cstdio>

namespace {

void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A press and release, as the user gives them.
void click(QWidget* w, QPoint at = {20, 20}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

bool save(SettingsWindow* w, const QDir& dir, const char* name) {
    wait(250);
    const bool ok = w->grab().save(dir.filePath(QString::fromLatin1(name)));
    if (!ok) std::fprintf(stderr, "vantrell_adjustshots: cannot write %s\n", name);
    return ok;
}

// A photo-like picture: three channels of noise around different means.
QString makePhoto(const QTemporaryDir& tmp) {
    const QString path = tmp.filePath("photo.jpg");
    auto band = [](double mean, double sigma) {
        return vips::VImage::gaussnoise(640, 427,
                                        vips::VImage::option()->set("mean", mean)->set("sigma", sigma));
    };
    vips::VImage rgb = band(95, 35).bandjoin(band(140, 45)).bandjoin(band(175, 28));
    rgb.cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .jpegsave(path.toUtf8().constData());
    return path;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantrell_adjustshots FOLDER\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir tmp;
    const QString photo = makePhoto(tmp);
    settings::hooks().hasSelection = [] { return true; };
    settings::hooks().firstSelectedImagePath = [photo] { return photo; };
    settings::hooks().flip = [](const WindowTransitionModule::Snapshot&, bool) {};

    SettingsWindow* w = SettingsWindow::instance();
    w->move(100, 60);
    w->show();
    wait(200);
    click(w->HUDToolbar21()->tabCanvas(2)); // Filters: the Adjust page
    bool ok = save(w, dir, "adjust-page.png");
    click(w->HUDToolbar1()->tabCanvas(2));
    ok = save(w, dir, "sharpblur-page.png") && ok;
    click(w->HUDToolbar1()->tabCanvas(3));
    ok = save(w, dir, "watermark-page.png") && ok;
    click(w->encodeTextWatermark(), {8, 10});
    ok = save(w, dir, "watermark-page-text.png") && ok;
    click(w->HUDToolbar1()->tabCanvas(5));
    ok = save(w, dir, "effects-page.png") && ok;
    click(w->HUDToolbar1()->tabCanvas(6));
    ok = save(w, dir, "histogram-page-empty.png") && ok;

    click(w->HUDButton16(), {10, 10});
    auto* page = w->page<settings::HistogramPage>();
    for (int i = 0; i < 200 && page->job().busy(); ++i)
        wait(20);
    w->HUDPopupMenu1()->setListIndex(2); // Green
    // Typed into the input fields, each taken when the focus leaves it.
    QApplication::setActiveWindow(w);
    w->tbInputFrom()->setFocus();
    w->tbInputFrom()->setText("40");
    w->tbInputTo()->setFocus();
    w->tbInputTo()->setText("210");
    w->tbOutPutFrom()->setFocus();
    wait(50);
    ok = save(w, dir, "histogram-page.png") && ok;
    return ok ? 0 : 1;
}
