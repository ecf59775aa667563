// vantrell_screenfitshots FOLDER NAME: the whole program on the screen it runs on, under a window
// manager (run it on Xvfb with openbox: the pictures are of the frames as it draws them), with a
// task bar of 28 pixels along the bottom and a tall portrait photo selected. Writes, each the
// whole screen: NAME-settings-image.png (the settings window just opened from the toolbar, on its
// Image page), NAME-settings-filters.png (its Filters side with the Preview button),
// NAME-preview-tall-crop.png (the live preview after a crop of half the photo's width),
// NAME-crop-editor.png (Edit Cropping on the photo, the preview still open),
// NAME-watermark-editor.png (Set Pos with a text watermark) and NAME-about.png (the About panel).
// Prints each window's frame and the screen's available area.
#include "app/AppTestUtil.h"
#include "app/FramedScreen.h"
#include "app/PhotoFixtures.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "app/NSToolbarMain.h"
#include "app/StartUp.h"
#include "app/Vantrell.h"
#include "batch/BatchLinks.h"
#include "batch/GlobalFunctions.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "editors/CropWindow.h"
#include "editors/EditorLinks.h"
#include "editors/WatermarkWindow.h"
#include "imaging/Image.h"
#include "preview/PreviewLinks.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewWindow.h"
#include "settings/Canvas.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/PagePanel.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

using apptest::clickTab;
using apptest::previewSettled;
using apptest::type;

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, 120000);
}

void report(const char* what, const QWidget* w) {
    std::printf("%-26s frame %s\n", what, qPrintable(framedscreen::rectText(framedscreen::frameOf(w))));
}

bool shoot(const QDir& dir, const QString& name) {
    QTest::qWait(400); // painted, the window manager's frame too
    const QString path = dir.filePath(name);
    const bool ok = QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s %s\n", ok ? "saved" : "cannot write", qPrintable(path));
    return ok;
}

// A phone photo held upright: stored landscape and tagged to be turned right (Orientation 6), as a
// camera writes it; the scene upright when viewed.
QString uprightPhoto(const QString& path, int w, int h, int index) {
    vips::VImage im = photofixtures::scene(w, h, index).rot270().copy();
    im.set("orientation", 6);
    im.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 85));
    return path;
}

} // namespace

int main(int argc, char** argv) {
    imaging::ensureVips();
    FileTypes1::_Initialize();
    Vantrell app(argc, argv);
    StartUp::_ApplicationAddMenuHandlers();
    if (argc != 3) {
        std::fprintf(stderr, "usage: vantrell_screenfitshots FOLDER NAME\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QString name = QString::fromLocal8Bit(argv[2]);
    if (!app.Event_Open()) return 1;
    batch::installLinks();
    editors::installLinks();
    preview::installLinks();

    framedscreen::Panel panel;
    waitFor([&] { return panel.reserved(); });
    std::printf("available area %s\n",
                qPrintable(framedscreen::rectText(QGuiApplication::primaryScreen()->availableGeometry())));
    QTemporaryDir tmp;
    const QString portrait = uprightPhoto(tmp.filePath("IMG_2041.JPG"), 2000, 3000, 3);
    const QString landscape = photofixtures::writePhoto(tmp.filePath("IMG_2040.JPG"), 3000, 2000, 2);

    MainWindow* main = MainWindow::instance();
    framedscreen::waitFramed(main);
    GlobalProperties::bestanden = {landscape, portrait};
    GlobalFunctions::processDroppedImages();
    auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(main->Imagebrowser());
    waitFor([&] { return browser->model()->rowCount() == 2; });
    QTest::qWait(800); // the fade to the browser, the thumbnails
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {},
                      browser->visualRect(browser->model()->index(1, 0)).center());
    report("main window", main);

    if (const SettingsWindow* placed = SettingsWindow::existing())
        std::printf("settings window placed at %s\n", qPrintable(framedscreen::rectText(placed->geometry())));
    NSToolbarMain* toolbar = main->MainToolbar();
    QTest::mouseClick(toolbar->BtSettings, Qt::LeftButton, {}, toolbar->BtSettings->rect().center());
    SettingsWindow* s = SettingsWindow::existing();
    framedscreen::waitFramed(s);
    s->encodeResolution()->setListIndex(2); // Crop, in percent
    s->encodeUnit()->setListIndex(1);
    report("settings window", s);
    shoot(dir, name + "-settings-image.png");

    clickTab(s->HUDToolbar21(), 2); // Filters
    waitFor([&] { return s->PagePanel1()->Value() == 1; });
    shoot(dir, name + "-settings-filters.png");

    QTest::mouseClick(s->HUDButton4(), Qt::LeftButton, {}, QPoint(50, 9));
    PreviewWindow* p = PreviewWindow::existing();
    waitFor([&] { return previewSettled(p) && !p->previewImage().isNull(); });
    framedscreen::waitFramed(p);
    report("preview", p);

    // A crop of half the width, the whole height.
    clickTab(s->HUDToolbar1(), 4); // Back
    waitFor([&] { return s->PagePanel1()->Value() == 0; });
    const QSize before = p->size();
    type(s->encodeCropPosX(), "25");
    type(s->encodeCropPosY(), "0");
    type(s->encodeCropWidth(), "50");
    type(s->encodeCropHeight(), "100");
    waitFor([&] { return previewSettled(p) && p->size() != before; });
    report("preview after a tall crop", p);
    shoot(dir, name + "-preview-tall-crop.png");

    QTest::mouseClick(s->HUDButton1(), Qt::LeftButton, {}, QPoint(10, 8));
    CropWindow* c = CropWindow::existing();
    waitFor([&] { return !c->loading() && !c->CropImage.isNull(); });
    framedscreen::waitFramed(c);
    report("crop editor", c);
    shoot(dir, name + "-crop-editor.png");
    delete c;

    clickTab(s->HUDToolbar21(), 2); // Filters
    waitFor([&] { return s->PagePanel1()->Value() == 1; });
    clickTab(s->HUDToolbar1(), 3); // Watermark
    waitFor([&] { return s->PagePanel2()->Value() == 2; });
    QTest::mouseClick(s->encodeTextWatermark(), Qt::LeftButton, {}, QPoint(8, 10));
    type(s->WatermarkTXT(), "Lisbon 2014");
    QTest::mouseClick(s->ButtonSetWaterMarkPos(), Qt::LeftButton, {}, QPoint(10, 8));
    WatermarkWindow* e = WatermarkWindow::existing();
    waitFor([&] { return e->isVisible() && !e->loading() && !e->PositionBackgroundPic.isNull(); });
    framedscreen::waitFramed(e);
    report("watermark-position editor", e);
    shoot(dir, name + "-watermark-editor.png");
    delete e;

    AboutWindow* a = AboutWindow::instance();
    a->showAndRaise();
    framedscreen::waitFramed(a);
    report("About panel", a);
    shoot(dir, name + "-about.png");

    PreviewWindow::destroyInstance();
    delete main;
    SettingsWindow::destroyInstance();
    return 0;
}
