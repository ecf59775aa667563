// The browser's speed: how many thumbnails per second are made of a folder of photos (one at a
// time, and through the browser's own loader with its workers), and how long the scan of a
// 10,000-file folder takes, alone and as a drop on the main window, with the longest time the
// GUI thread was kept from its event loop meanwhile. Run by hand (not part of the tests):
//   build/bench/browser-bench [--photos N] [--size WxH] [--scan N] [--dir FOLDER]
// FOLDER keeps the generated photos between runs (made when missing).
#include "DropEvents.h"
#include "PhotoFixtures.h"

#include "StallMeter.h"
#include "app/DropScan.h"
#include "app/FileListModel.h"
#include "app/MainWindow.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailLoader.h"
#include "core/FileTypes1.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cstdio>

namespace {

void spin(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

QStringList photosIn(const QString& folder) {
    QStringList out;
    for (const QString& n : QDir(folder).entryList({"*.JPG"}, QDir::Files, QDir::Name))
        out << QDir(folder).filePath(n);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FileTypes1::_Initialize();
    int photoCount = 1000, scanCount = 10000, w = 1600, h = 1200;
    QString dir;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--photos")
            photoCount = args[++i].toInt();
        else if (args[i] == "--scan")
            scanCount = args[++i].toInt();
        else if (args[i] == "--dir")
            dir = args[++i];
        else if (args[i] == "--size") {
            const QStringList wh = args[++i].split('x');
            w = wh.value(0).toInt();
            h = wh.value(1).toInt();
        }
    }
    QTemporaryDir tmp;
    if (dir.isEmpty()) dir = tmp.path();
    const QString photoDir = QDir(dir).filePath(QStringLiteral("photos-%1x%2").arg(w).arg(h));
    QStringList photos = photosIn(photoDir);
    if (photos.size() < photoCount) {
        QElapsedTimer t;
        t.start();
        photos = photofixtures::writeFolder(photoDir, photoCount, w, h);
        std::printf("made %d photos of %dx%d in %.1f s\n", photoCount, w, h, t.elapsed() / 1000.0);
    }
    photos = photos.mid(0, photoCount);
    const int side = CellGeometry::forZoom(0.5).side; // the browser's side as the window opens

    // One at a time, on this thread (the cost of one thumbnail).
    {
        const int n = std::min<int>(100, int(photos.size()));
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < n; ++i)
            makeThumbnail({quint64(i + 1), photos[i], side});
        std::printf("thumbnails, one at a time: %.1f per second (%.1f ms each, %d of %dx%d at %d px)\n",
                    n * 1000.0 / t.elapsed(), double(t.elapsed()) / n, n, w, h, side);
    }
    // Through the browser's loader, all of them.
    {
        ThumbnailLoader loader;
        int done = 0, failed = 0;
        QObject::connect(&loader, &ThumbnailLoader::finished, [&](const ThumbnailResult& r) {
            ++done;
            if (r.image.isNull()) ++failed;
        });
        QVector<ThumbnailRequest> requests;
        for (int i = 0; i < photos.size(); ++i)
            requests.push_back({quint64(i + 1), photos[i], side});
        QElapsedTimer t;
        t.start();
        loader.setQueue(requests);
        spin([&] { return done == photos.size(); });
        std::printf("thumbnails through the loader (%d workers): %.1f per second, %d in %.2f s, %d failed\n",
                    ThumbnailLoader::defaultWorkers(), done * 1000.0 / t.elapsed(), done,
                    t.elapsed() / 1000.0, failed);
    }

    // A folder of scanCount files: photos and, as in real folders, a few other files.
    const QString scanDir = QDir(tmp.path()).filePath("Scan");
    QDir().mkpath(scanDir);
    const QString small = photofixtures::writePhoto(QDir(tmp.path()).filePath("small.jpg"), 320, 240, 5);
    for (int i = 0; i < scanCount; ++i) {
        const QString name = QDir(scanDir).filePath(QStringLiteral("DSC%1").arg(i, 5, 10, QLatin1Char('0')));
        if (i % 50 == 49) {
            QFile f(name + ".xmp");
            if (f.open(QIODevice::WriteOnly)) f.write("<x:xmpmeta/>");
        } else {
            QFile::copy(small, name + ".jpg");
        }
    }
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const QStringList found = collectDropped({{scanDir}});
        std::printf("scan of a %d-file folder (run %d): %lld ms, %d pictures\n", scanCount, round + 1,
                    t.elapsed(), int(found.size()));
    }
    // The same folder dropped on the main window: until every row is in the browser.
    {
        MainWindow* main = MainWindow::instance();
        main->resize(1000, 700);
        QCoreApplication::processEvents();
        auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(main->Imagebrowser());
        StallMeter stall;
        std::unique_ptr<QMimeData> mime(droptest::filesMime({scanDir}));
        QElapsedTimer t;
        t.start();
        droptest::sendDrop(main, mime.get(), QPoint(300, 300));
        spin([&] { return browser->model()->rowCount() > 0; });
        const qint64 listed = t.elapsed();
        // Until the first screen of thumbnails is there.
        spin([&] {
            const auto [first, last] = browser->visibleRows();
            FileListModel* m = browser->browserModel();
            for (int r = first; r >= 0 && r <= last; ++r)
                if (!m->hasThumbnail(m->idAt(r), browser->thumbnailPixelSide())) return false;
            return first >= 0;
        });
        std::printf(
            "drop of the folder on the main window: %d rows after %lld ms, first screen of thumbnails "
            "after %lld ms, longest GUI stall %lld ms\n",
            browser->model()->rowCount(), listed, t.elapsed(), stall.take());
        delete main;
    }
    return 0;
}
