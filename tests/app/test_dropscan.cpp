// Drops on the main window: the order files are collected in, the PDF, bundle and link rules,
// and the drop handler with its refusals, its guard against a second drop during a scan, its
// progress label and what it hands to the file list.
#include "AppTestUtil.h"
#include "DropEvents.h"
#include "LoaderSearchFixtures.h"
#include "PhotoFixtures.h"
#include "TestWaits.h"

#include "app/DropScan.h"
#include "batch/StartSheet.h"
#include "imaging/DecoderIsolation.h"
#include "imaging/PdfDocument.h"

#include <QLabel>
#include <QMimeData>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

namespace {

QString relative(const QString& root, const QString& path) {
    return QDir(root).relativeFilePath(path);
}

QStringList relativeAll(const QString& root, const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths)
        out << relative(root, p);
    return out;
}

QVector<DroppedItem> items(const QString& root, const QStringList& names) {
    QVector<DroppedItem> out;
    for (const QString& n : names)
        out.push_back({n.isEmpty() ? QString() : QDir(root).filePath(n)});
    return out;
}

using droptest::filesMime;
using droptest::sendDrop;

QStringList listed(MainWindow* w) {
    QStringList out;
    for (const FileList::Entry& e : w->files()->entries())
        out << e.path;
    return out;
}

} // namespace

class TestDropScan : public QObject {
    Q_OBJECT
    QTemporaryDir tmp;
    QString root;

    QString photo(const QString& name, int index = 1) {
        const QString path = QDir(root).filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        return photofixtures::writePhoto(path, 64, 48, index);
    }
    void text(const QString& name) {
        QFile f(QDir(root).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("shopping list\n");
    }
    void link(const QString& target, const QString& name) {
        QVERIFY(QFile::link(QDir(root).filePath(target), QDir(root).filePath(name)));
    }
    void danglingLink(const QString& name) {
        QVERIFY(QFile::link(QStringLiteral("/nonexistent/photo.jpg"), QDir(root).filePath(name)));
    }
    void pdf(const QString& name) {
        imaging::PdfDocument doc;
        const vips::VImage page = photofixtures::scene(60, 40, 3);
        QVERIFY2(doc.open(QDir(root).filePath(name), "Scan"), qPrintable(doc.error()));
        QVERIFY2(doc.addPage(imaging::Image(page, imaging::ColorSpace::sRGB()), 60, 40),
                 qPrintable(doc.error()));
        QVERIFY2(doc.close(), qPrintable(doc.error()));
    }

private Q_SLOTS:
    void initTestCase() {
        // A tree as a user's picture folders look: nested folders, notes between the photos,
        // a PDF, an application bundle, links (one back up to the folder itself) and hidden
        // caches.
        root = tmp.path();
        photo("Trip/a.jpg");
        photo("Trip/B/c.jpg");
        photo("Trip/B/d.jpg");
        photo("Trip/e.jpg");
        text("Trip/notes.txt");
        photo("Trip/B/Deeper/f.jpg");
        photo("Trip/.thumbnails/a.jpg");
        pdf("Trip/scan.PDF");
        photo("Linked/1.jpg");
        photo("Linked/2.jpg");
        link("Trip/a.jpg", "Linked/3 alias.jpg");
        photo("Linked/4.jpg");
        photo("Loop/a.jpg");
        link("Loop", "Loop/b loop");
        photo("Loop/c.jpg");
        // Every kind of link in one folder, with a sub-folder sorted after them.
        photo("Links/a.jpg", 2);
        danglingLink("Links/b dangling.jpg");
        link("Trip/e.jpg", "Links/c to a file.jpg");
        link("Links", "Links/d loop");
        photo("Links/e.jpg", 3);
        pdf("Links/f scan.pdf");
        photo("Links/g Sub/h.jpg", 4);
        link("Links", "Links/g Sub/i back up");
        photo("Viewer.app/Contents/Resources/icon.jpg");
        QFile::copy(QDir(root).filePath("Trip/a.jpg"), QDir(root).filePath("Viewer.app/Contents/Info.plist"));
        photo("single.jpg");
        pdf("photo.PDF");
        text("readme.txt");
    }

    void init() {
        GlobalProperties::bestanden.clear();
        apptest::freshWindow();
    }

    void collectionOrder_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("collected");
        // Each folder's entries by name, the last one pushed visited first, so every folder is
        // taken from its last entry to its first, sub-folders completely.
        QTest::newRow("folder, depth first from the last entry")
            << QStringList{"Trip"} << QStringList{"Trip/scan.PDF", "Trip/e.jpg",   "Trip/B/Deeper/f.jpg",
                                                  "Trip/B/d.jpg",  "Trip/B/c.jpg", "Trip/a.jpg"};
        QTest::newRow("dropped items in drag order")
            << QStringList{"single.jpg", "Trip/B", "readme.txt"}
            << QStringList{"single.jpg", "Trip/B/Deeper/f.jpg", "Trip/B/d.jpg", "Trip/B/c.jpg"};
        QTest::newRow("a PDF dropped alone is passed over") << QStringList{"photo.PDF"} << QStringList{};
        // Links inside a scan are passed over, whatever they name; the rest of the folder counts.
        QTest::newRow("a link to a file is passed over")
            << QStringList{"Linked"} << QStringList{"Linked/4.jpg", "Linked/2.jpg", "Linked/1.jpg"};
        QTest::newRow("a link back to the folder is passed over")
            << QStringList{"Loop"} << QStringList{"Loop/c.jpg", "Loop/a.jpg"};
        QTest::newRow("dangling link, link to a file, loops, a sub-folder after them")
            << QStringList{"Links"}
            << QStringList{"Links/g Sub/h.jpg", "Links/f scan.pdf", "Links/e.jpg", "Links/a.jpg"};
        // A dropped link is followed to what it names.
        QTest::newRow("a dropped link to a file")
            << QStringList{"Linked/3 alias.jpg"} << QStringList{"Linked/3 alias.jpg"};
        QTest::newRow("a dropped link to a folder")
            << QStringList{"Links/d loop"}
            << QStringList{"Links/d loop/g Sub/h.jpg", "Links/d loop/f scan.pdf", "Links/d loop/e.jpg",
                           "Links/d loop/a.jpg"};
        QTest::newRow("a dropped dangling link brings nothing")
            << QStringList{"Links/b dangling.jpg", "single.jpg"} << QStringList{"single.jpg"};
        QTest::newRow("a bundle after the first item is a folder")
            << QStringList{"single.jpg", "Viewer.app"}
            << QStringList{"single.jpg", "Viewer.app/Contents/Resources/icon.jpg",
                           "Viewer.app/Contents/Info.plist"};
        QTest::newRow("an item without a file ends the walk")
            << QStringList{"single.jpg", "", "Trip/e.jpg"} << QStringList{"single.jpg"};
        QTest::newRow("a folder that is gone brings nothing")
            << QStringList{"Gone", "single.jpg"} << QStringList{"single.jpg"};
        QTest::newRow("the same file twice")
            << QStringList{"single.jpg", "single.jpg"} << QStringList{"single.jpg", "single.jpg"};
    }
    void collectionOrder() {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, collected);
        QCOMPARE(relativeAll(root, collectDropped(items(root, dropped))), collected);
    }

    void whichDropsAreTaken_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("taken");
        QTest::newRow("files") << QStringList{"single.jpg"} << true;
        QTest::newRow("a bundle first, pictures after") << QStringList{"Viewer.app", "single.jpg"} << false;
        QTest::newRow("picture data without a file") << QStringList{""} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }
    void whichDropsAreTaken() {
        QFETCH(QStringList, dropped);
        QFETCH(bool, taken);
        QCOMPARE(dropAcceptable(items(root, dropped)), taken);
    }

    // What reaches the file list through a real drop: the files at the end of the list, the
    // browser page, the settings window hidden, the count in the label.
    void dropFillsTheList() {
        MainWindow* w = MainWindow::existing();
        QWidget* settings = SettingsWindow::instance();
        settings->show();
        std::unique_ptr<QMimeData> mime(
            filesMime({QDir(root).filePath("single.jpg"), QDir(root).filePath("Trip/B")}));
        QVERIFY(sendDrop(w, mime.get()));
        QVERIFY(w->dragndropTimer()->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 4, testwaits::kWorkMs);
        QCOMPARE(relativeAll(root, listed(w)),
                 QStringList({"single.jpg", "Trip/B/Deeper/f.jpg", "Trip/B/d.jpg", "Trip/B/c.jpg"}));
        QVERIFY(!w->dragndropTimer()->isActive());
        QVERIFY(!settings->isVisible());
        QVERIFY(GlobalProperties::bestanden.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(w->CodecPanel()->currentIndex(), 1, testwaits::kWorkMs);
        QCOMPARE(w->filecountLabel()->text(), QStringLiteral("4 Files"));
        // A second drop of the same file adds it again.
        std::unique_ptr<QMimeData> again(filesMime({QDir(root).filePath("single.jpg")}));
        QVERIFY(sendDrop(w, again.get()));
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 5, testwaits::kWorkMs);
        QCOMPARE(relative(root, w->files()->at(4)->path), QStringLiteral("single.jpg"));
    }

    // A drop that brings no picture leaves the list, the page and the settings window alone,
    // and the label shows the count again.
    void dropOfNothingChangesNothing() {
        MainWindow* w = MainWindow::existing();
        QWidget* settings = SettingsWindow::instance();
        settings->show();
        std::unique_ptr<QMimeData> mime(
            filesMime({QDir(root).filePath("readme.txt"), QDir(root).filePath("photo.PDF")}));
        QVERIFY(sendDrop(w, mime.get()));
        w->dragndropTimer_Action();
        QCOMPARE(w->filecountLabel()->text(), QStringLiteral("Adding Files 0"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);
        QCOMPARE(w->files()->count(), 0);
        QVERIFY(settings->isVisible());
        QCOMPARE(w->CodecPanel()->currentIndex(), 0);
        QCOMPARE(w->filecountLabel()->text(), QStringLiteral("No Files"));
        QVERIFY(!w->dragndropTimer()->isActive());
        settings->hide();
    }

    void refusedDrops_data() {
        QTest::addColumn<QString>("situation");
        QTest::newRow("a batch runs") << "batch";
        QTest::newRow("the output sheet shows") << "sheet";
        QTest::newRow("the first item is a bundle") << "bundle";
        QTest::newRow("picture data without a file") << "data";
    }
    void refusedDrops() {
        QFETCH(QString, situation);
        MainWindow* w = MainWindow::existing();
        std::unique_ptr<QMimeData> mime(filesMime({QDir(root).filePath("single.jpg")}));
        if (situation == "batch") GlobalProperties::isConverting = true;
        if (situation == "sheet") QVERIFY(StartSheet::instance()->openForBatch(w, 1));
        if (situation == "bundle")
            mime.reset(filesMime({QDir(root).filePath("Viewer.app"), QDir(root).filePath("single.jpg")}));
        if (situation == "data") {
            mime.reset(new QMimeData);
            mime->setImageData(QImage(8, 8, QImage::Format_RGB32));
        }
        QVERIFY(!sendDrop(w, mime.get()));
        QVERIFY(!w->dropshield_DropObject(mime.get()));
        QVERIFY(!w->dropScan()->isRunning());
        QVERIFY(!w->dragndropTimer()->isActive());
        QTest::qWait(50); // for files that must not arrive
        QCOMPARE(w->files()->count(), 0);
        GlobalProperties::isConverting = false;
        if (situation == "sheet") StartSheet::instance()->PushButton2_Action();
    }

    // A second drop while the first one is still scanned is refused: the first one's files all
    // arrive, in their order, and nothing of the second.
    void secondDropDuringAScanIsRefused() {
        MainWindow* w = MainWindow::existing();
        std::unique_ptr<QMimeData> first(filesMime({QDir(root).filePath("Trip")}));
        std::unique_ptr<QMimeData> second(filesMime({QDir(root).filePath("single.jpg")}));
        QVERIFY(sendDrop(w, first.get()));
        QVERIFY(w->dropScan()->isRunning());
        QVERIFY(!sendDrop(w, second.get()));
        QVERIFY(!w->dropshield_DropObject(second.get()));
        QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);
        QCOMPARE(relativeAll(root, listed(w)),
                 QStringList({"Trip/scan.PDF", "Trip/e.jpg", "Trip/B/Deeper/f.jpg", "Trip/B/d.jpg",
                              "Trip/B/c.jpg", "Trip/a.jpg"}));
    }

    // A folder holding files on which vips' loader search never ends: the scan finishes once the
    // decoder helper has given up on them, lists the photos and the cut drawing (an SVG by its
    // content, which fails when it is read) and leaves the others out; the next drop is taken.
    void scanOutlastsFilesNoLoaderSearchEndsOn() {
        imaging::DecoderLimits limits;
        limits.headerMs = 4000;
        imaging::setDecoderLimits(limits);
        const auto restore = qScopeGuard([] { imaging::setDecoderLimits({}); });
        QTemporaryDir odd;
        QCOMPARE(searchfixtures::writeAll(odd.filePath("Downloads")).size(), 5);
        photofixtures::writePhoto(odd.filePath("Downloads/IMG_0001.jpg"), 64, 48, 1);
        photofixtures::writePhoto(odd.filePath("Downloads/IMG_0002.jpg"), 48, 64, 2);
        MainWindow* w = MainWindow::existing();
        std::unique_ptr<QMimeData> mime(filesMime({odd.filePath("Downloads")}));
        QVERIFY(sendDrop(w, mime.get()));
        QVERIFY(w->dropScan()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);
        QCOMPARE(relativeAll(odd.path(), listed(w)),
                 QStringList({"Downloads/IMG_0002.jpg", "Downloads/IMG_0001.jpg", "Downloads/cut.svgz"}));
        std::unique_ptr<QMimeData> next(filesMime({QDir(root).filePath("single.jpg")}));
        QVERIFY(sendDrop(w, next.get()));
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 4, testwaits::kWorkMs);
    }

    // The label counts the files found so far while a long scan runs; the window may go away
    // in the middle of a scan, and closing it (which ends the program) stops the scan, so the
    // program need not read the whole folder before it ends. Closing comes last: it leaves the
    // program quitting.
    void progressLabelAndClosingDuringAScan_data() {
        QTest::addColumn<bool>("closed");
        QTest::newRow("the window deleted") << false;
        QTest::newRow("the window closed") << true;
    }
    void progressLabelAndClosingDuringAScan() {
        QFETCH(bool, closed);
        QTemporaryDir big;
        photofixtures::writeCopies(big.filePath("Roll"), 300, 32, 24);
        MainWindow* w = MainWindow::existing();
        std::unique_ptr<QMimeData> mime(filesMime({big.filePath("Roll")}));
        QVERIFY(sendDrop(w, mime.get()));
        QTRY_VERIFY_WITH_TIMEOUT(w->dropScan()->collectedCount() >= DropScan::kBatchSize ||
                                     !w->dropScan()->isRunning(),
                                 testwaits::kWorkMs);
        if (w->dropScan()->isRunning()) {
            w->dragndropTimer_Action();
            QVERIFY(w->filecountLabel()->text().startsWith("Adding Files "));
            QVERIFY(w->filecountLabel()->text().mid(13).toInt() >= DropScan::kBatchSize);
        }
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 300, testwaits::kWorkMs);
        QVERIFY(sendDrop(w, mime.get()));
        if (closed) {
            QVERIFY(w->close());
            QCOMPARE(apptest::quitCodes(), QList<int>{0});
            QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);
            QVERIFY(!w->dragndropTimer()->isActive());
            QTest::qWait(50); // for files of the stopped scan, which must not arrive
            QCOMPARE(w->files()->count(), 300);
            return;
        }
        delete w; // the scan stops and is waited for
        QVERIFY(!MainWindow::existing());
    }
};

VANTRELL_APP_TEST_MAIN(TestDropScan)
#include "test_dropscan.moc"
