// The whole program with a big drop, as a user meets it: a folder of generated photos (and one
// cut-off file) dropped on the main window, thumbnails coming in while the browser scrolls, the
// zoom, the image-info popup, and a batch converting them all with its progress, the "Ready"
// marks and the report of the damaged file. Saves pictures of each step and prints how long the
// GUI thread was ever kept from its event loop.
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/tools/browsershots/vantrell_browsershots docs [COUNT
//   [KEEP]]
// KEEP: a folder where the generated photos are kept between runs.
#include "EventLoopWait.h"
#include "app/BatchEnd.h"
#include "app/FileListModel.h"
#include "app/MainWindow.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "app/NSToolbarMain.h"
#include "app/StartUp.h"
#include "app/ThumbnailLoader.h"
#include "app/ToolbarButtons.h"
#include "app/Vantrell.h"
#include "batch/BatchHooks.h"
#include "batch/BatchLinks.h"
#include "batch/StartSheet.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "imaging/Image.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include "app/DropEvents.h"    // tests/app
#include "app/PhotoFixtures.h" // tests/app
#include "app/StallMeter.h"    // tests/app

#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

using eventwait::settle;
using eventwait::waitFor;

void shoot(QWidget* w, const QString& path) {
    settle(200);
    const QRect area = w->frameGeometry();
    QPixmap shot =
        w->screen() ? w->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()) : QPixmap();
    if (shot.isNull() || shot.width() < w->width()) shot = w->grab();
    shot.save(path);
    std::printf("saved %s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    imaging::ensureVips();
    FileTypes1::_Initialize();
    Vantrell app(argc, argv);
    StartUp::_ApplicationAddMenuHandlers();
    if (!app.Event_Open()) return 1;
    batch::installLinks();
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int count = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    QDir().mkpath(out);

    QTemporaryDir work;
    // A third argument keeps the photos between runs.
    const QString keep = argc > 3 ? QString::fromLocal8Bit(argv[3]) : work.path();
    const QString photos = QDir(keep).filePath(QStringLiteral("Camera Roll %1").arg(count));
    if (QDir(photos).entryList(QDir::Files).size() != count + 1) {
        QElapsedTimer made;
        made.start();
        photofixtures::writeFolder(photos, count, 1600, 1200);
        photofixtures::writeDamaged(QDir(photos).filePath("IMG_9999 broken download.JPG"), 1600, 1200);
        std::printf("made %d photos of 1600x1200 in %lld ms\n", count + 1, made.elapsed());
    }

    MainWindow* main = MainWindow::instance();
    main->resize(1000, 700);
    settle(300);
    StallMeter stall;

    // The drop, through the window's own event handler.
    std::unique_ptr<QMimeData> mime(droptest::filesMime({photos}));
    QElapsedTimer scan;
    scan.start();
    droptest::sendDrop(main, mime.get(), QPoint(400, 300));
    waitFor([&] { return main->files()->count() > 0; }, 600000);
    std::printf("scan of %d files: %lld ms, longest stall %lld ms\n", main->files()->count(), scan.elapsed(),
                stall.take());

    auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(main->Imagebrowser());
    FileListModel* model = browser->browserModel();
    const auto firstScreen = [&] {
        const auto [first, last] = browser->visibleRows();
        for (int r = first; r >= 0 && r <= last; ++r)
            if (!model->hasThumbnail(model->idAt(r), browser->thumbnailPixelSide()) &&
                !model->thumbnailFailed(model->idAt(r)))
                return false;
        return true;
    };
    QElapsedTimer thumbs;
    thumbs.start();
    waitFor(firstScreen, 120000);
    std::printf("first screen of thumbnails: %lld ms, longest stall %lld ms\n", thumbs.elapsed(),
                stall.take());
    settle(700); // the fade from the drop zone ends
    shoot(main, out + "/browser-dropped.png");
    stall.take(); // the pictures themselves hold the GUI thread; they are not counted

    // A steady scroll as with the mouse wheel, about 800 points a second for five seconds.
    QScrollBar* bar = browser->verticalScrollBar();
    QPixmap midway;
    qint64 worstScroll = 0;
    for (int i = 1; i <= 300; ++i) {
        bar->setValue(bar->value() + 13);
        settle(16);
        if (i == 240) {
            worstScroll = std::max(worstScroll, stall.take());
            const QRect area = main->frameGeometry();
            midway = main->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            stall.take();
        }
    }
    worstScroll = std::max(worstScroll, stall.take());
    std::printf("steady scroll of 300 steps of 13 points every 16 ms: longest stall %lld ms\n", worstScroll);
    midway.save(out + "/browser-scrolling.png");
    std::printf("saved %s\n", qPrintable(out + "/browser-scrolling.png"));
    stall.take();
    // Then the scroller dragged to the end in about three seconds.
    const int steps = 200, from = bar->value();
    for (int i = 1; i <= steps; ++i) {
        bar->setValue(from + (bar->maximum() - from) * i / steps);
        settle(16);
    }
    std::printf("scroller dragged to the end in %d steps of 16 ms: longest stall %lld ms\n", steps,
                stall.take());
    waitFor(firstScreen, 120000);
    shoot(main, out + "/browser-scrolled-to-the-end.png");
    stall.take();

    bar->setValue(0);
    stall.take();
    for (int v = 50; v <= 85; ++v) {
        main->ZoomSlider()->setValue(v);
        settle(16);
    }
    waitFor(firstScreen, 120000);
    std::printf("zoom from 50 to 85 by steps: longest stall %lld ms\n", stall.take());
    shoot(main, out + "/browser-zoomed.png");
    main->ZoomSlider()->setValue(50);
    waitFor(firstScreen, 120000);

    // The image-info popup of the second photo, selected by the double click as a user's is.
    browser->setCurrentIndex(model->index(1));
    const QPoint cell = browser->visualRect(model->index(1)).center();
    const QPoint inMain = main->mapFromGlobal(browser->viewport()->mapToGlobal(cell));
    main->Event_MouseMove(inMain.x(), inMain.y());
    browser->Event_cellWasDoubleClickedAtIndex(1);
    shoot(main, out + "/image-info-popup.png");
    main->PopupTimer_Action();

    // A batch of them all: width 800, into a folder chosen in the sheet.
    SettingsWindow* settings = SettingsWindow::instance();
    settings->encodeFormat()->setListIndex(1);     // JPEG
    settings->encodeResolution()->setListIndex(1); // Scale, in pixels
    settings->encodeWidth()->setText("800");
    const QString converted = work.filePath("Converted");
    QDir().mkpath(converted);
    batch::batchHooks().chooseFolder = [&](QWidget*, const QString&, const QString&, const QString&) {
        return converted;
    };
    main->MainToolbar()->BtConvert->Event_Action();
    StartSheet* sheet = StartSheet::instance();
    waitFor([&] { return sheet->isVisible(); }, 5000);
    sheet->PushButton3->click();
    sheet->PushButton1->click();
    QElapsedTimer batch;
    batch.start();
    stall.take();
    waitFor([&] { return GlobalProperties::fototeller.load() >= count / 3; }, 600000);
    qint64 worstBatch = stall.take();
    shoot(main, out + "/batch-progress.png");
    stall.take();
    waitFor([&] { return !main->timerProgressUpdate()->isActive() && !GlobalProperties::isConverting; },
            1200000);
    worstBatch = std::max(worstBatch, stall.take());
    std::printf("batch of %d files: %lld ms, converted %d, longest stall %lld ms\n", main->files()->count(),
                batch.elapsed(), GlobalProperties::fototeller.load(), worstBatch);
    if (BatchReport* report = BatchReport::current()) {
        shoot(report, out + "/batch-report.png");
        report->accept();
    }
    // The top of the list once the report is closed: the damaged file unmarked among the marked.
    bar->setValue(0);
    waitFor(firstScreen, 120000);
    shoot(main, out + "/browser-ready.png");
    return 0;
}
