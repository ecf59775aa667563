// The end of a batch run by the real engine from the main window's list: the progress timer stops
// itself, the user's attention is asked for only from the background, the first output is shown,
// converted entries leave the list only when their sources went to the Trash, and the damaged
// file is reported with its reason and stays in the list, unmarked.
#include "AppTestUtil.h"
#include "DropEvents.h"
#include "PhotoFixtures.h"
#include "TestWaits.h"

#include "app/BatchEnd.h"
#include "app/DropScan.h"
#include "app/FileListModel.h"
#include "app/MyIKImageBrowserViewMBS.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "platform/Reveal.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

class TestBatchEnd : public QObject {
    Q_OBJECT
    int attention = 0;
    QStringList revealed;

private Q_SLOTS:
    void init() {
        attention = 0;
        revealed.clear();
        BatchEnd::hooks().requestAttention = [this](QWidget*) { ++attention; };
        platform::revealHooks().showItems = [this](const QList<QUrl>& items, std::function<void()>) {
            for (const QUrl& u : items)
                revealed << u.toLocalFile();
        };
        delete BatchReport::current();
        apptest::freshWindow();
    }
    void cleanup() {
        BatchEnd::resetHooks();
        platform::revealHooks() = platform::defaultRevealHooks();
        GlobalProperties::encoder.reset();
    }

    void endOfBatch_data() {
        QTest::addColumn<bool>("trash");
        QTest::addColumn<bool>("trashUncheckedDuringTheBatch");
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("openInFinder");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("page");
        QTest::newRow("kept, in front, with reveal") << false << false << true << true << true << 4 << 1;
        QTest::newRow("trash, in the background") << true << false << true << false << false << 1 << 1;
        QTest::newRow("trash, everything converted") << true << false << false << true << false << 0 << 0;
        // The engine went by the switch as it was at the start; so does the end.
        QTest::newRow("trash, switch turned off meanwhile")
            << true << true << true << true << false << 1 << 1;
    }
    void endOfBatch() {
        QFETCH(bool, trash);
        QFETCH(bool, trashUncheckedDuringTheBatch);
        QFETCH(bool, damaged);
        QFETCH(bool, active);
        QFETCH(bool, openInFinder);
        QFETCH(int, left);
        QFETCH(int, page);
        BatchEnd::hooks().applicationActive = [active] { return active; };
        QTemporaryDir src, out;
        QStringList sources = photofixtures::writeFolder(src.filePath("Roll"), 3, 120, 90);
        const QString cut = src.filePath("Roll/IMG_0004 cut.JPG");
        if (damaged) sources.insert(1, photofixtures::writeDamaged(cut, 120, 90));
        GlobalProperties::setOutputFolder(out.path());
        StartSheet::instance()->DestinationFolderName->clear();
        PrefWindow::instance()->PrefMovetotrash->setChecked(trash);
        PrefWindow::instance()->PrefOpenInFinder->setChecked(openInFinder);

        MainWindow* w = MainWindow::existing();
        GlobalProperties::bestanden = sources;
        GlobalFunctions::processDroppedImages();
        QVERIFY(GlobalFunctions::startBatchProcess());
        if (trashUncheckedDuringTheBatch) PrefWindow::instance()->PrefMovetotrash->setChecked(false);
        QVERIFY(w->timerProgressUpdate()->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!w->timerProgressUpdate()->isActive(), testwaits::kWorkMs);
        QVERIFY(!GlobalProperties::isConverting);
        QCOMPARE(attention, active ? 0 : 1);

        const QString first = GlobalProperties::OpeninFinderFile();
        QVERIFY(QFile::exists(first));
        QCOMPARE(revealed, openInFinder ? QStringList{first} : QStringList{});

        QCOMPARE(w->files()->count(), left);
        auto* browser = qobject_cast<MyIKImageBrowserViewMBS*>(w->Imagebrowser());
        QTRY_COMPARE_WITH_TIMEOUT(browser->model()->rowCount(), left, testwaits::kWorkMs);
        QTRY_COMPARE_WITH_TIMEOUT(w->CodecPanel()->currentIndex(), page, testwaits::kWorkMs);
        QCOMPARE(w->filecountLabel()->text(), GlobalFunctions::countText(left, 0));
        for (const QString& s : std::as_const(sources)) {
            const bool gone = trash && s != cut;
            QCOMPARE(QFile::exists(s), !gone);
        }
        int marked = 0;
        for (const FileList::Entry& e : w->files()->entries()) {
            if (FileList::isReady(e.subtitle)) ++marked;
            if (e.path == cut) QVERIFY2(e.subtitle.isEmpty(), "the damaged file was marked");
        }
        QCOMPARE(marked, trash ? 0 : 3);

        BatchReport* report = BatchReport::current();
        if (!damaged) {
            QVERIFY(!report);
            return;
        }
        QVERIFY(report && report->isVisible());
        QCOMPARE(report->heading()->text(),
                 QStringLiteral("1 of 4 files could not be converted. It stays in the list, unmarked."));
        QCOMPARE(report->rows()->rowCount(), 1);
        QCOMPARE(report->rows()->item(0, 0)->toolTip(), cut);
        QCOMPARE(report->rows()->item(0, 0)->text(), QFileInfo(cut).fileName());
        const QString what = report->rows()->item(0, 1)->text();
        QVERIFY2(what.startsWith("Not converted: ") && what.contains("cut off"), qPrintable(what));
    }

    // A folder dropped just before Convert is still being scanned as the batch starts: the
    // batch converts the files listed before, with its bar counting those; the scanned files
    // join the list once it has ended, none of them converted, marked or trashed.
    void scanRunningWhenConvertIsPressed() {
        QTemporaryDir src, out;
        const QStringList before = photofixtures::writeFolder(src.filePath("Listed"), 3, 120, 90);
        const QStringList scanned = photofixtures::writeCopies(src.filePath("Roll"), 600, 32, 24);
        GlobalProperties::setOutputFolder(out.path());
        StartSheet* sheet = StartSheet::instance();
        sheet->DestinationFolderName->clear();
        PrefWindow::instance()->PrefMovetotrash->setChecked(true);
        PrefWindow::instance()->PrefOpenInFinder->setChecked(false);

        MainWindow* w = MainWindow::existing();
        GlobalProperties::bestanden = before;
        GlobalFunctions::processDroppedImages();
        std::unique_ptr<QMimeData> mime(droptest::filesMime({src.filePath("Roll")}));
        QVERIFY(droptest::sendDrop(w, mime.get()));
        QVERIFY(w->dropScan()->isRunning());
        w->startBatchTimer_Action(); // the toolbar's Convert
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->ProgressBar1->maximum(), 3);
        QTest::mouseClick(sheet->PushButton1, Qt::LeftButton); // the sheet's Convert
        QTRY_VERIFY_WITH_TIMEOUT(GlobalProperties::encoder && GlobalProperties::encoder->processDone &&
                                     !sheet->isVisible() && !w->timerProgressUpdate()->isActive(),
                                 testwaits::kWorkMs);
        QCOMPARE(sheet->ProgressBar1->value(), 3);
        QCOMPARE(GlobalProperties::encoder->outcomes().size(), 3);
        QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 600, testwaits::kWorkMs);
        QVERIFY(w->heldDrop().isEmpty());
        QStringList listed;
        for (const FileList::Entry& e : w->files()->entries()) {
            QVERIFY2(e.subtitle.isEmpty(), qPrintable(e.path));
            listed << e.path;
        }
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()), QSet<QString>(scanned.begin(), scanned.end()));
        for (const QString& s : before)
            QVERIFY2(!QFile::exists(s), "a converted source stayed");
        for (const QString& s : scanned)
            QVERIFY2(QFile::exists(s), "a scanned source went to the Trash");
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 3);
        QCOMPARE(w->filecountLabel()->text(), GlobalFunctions::countText(600, 0));
    }

    void reportTexts_data() {
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("noted");
        QTest::addColumn<QString>("heading");
        QTest::newRow("two failed")
            << 2 << 0 << "2 of 10 files could not be converted. They stay in the list, unmarked.";
        QTest::newRow("one note") << 0 << 1 << "1 converted file has a note.";
        QTest::newRow("both") << 1 << 3
                              << "1 of 10 files could not be converted. It stays in the list, unmarked. "
                                 "3 converted files have a note.";
    }
    void reportTexts() {
        QFETCH(int, failed);
        QFETCH(int, noted);
        QFETCH(QString, heading);
        QVector<encoderEngine::Outcome> problems;
        for (int i = 0; i < failed; ++i)
            problems.push_back(
                {QStringLiteral("/p/bad%1.jpg").arg(i), {}, "the file could not be read", false});
        for (int i = 0; i < noted; ++i)
            problems.push_back(
                {QStringLiteral("/p/ok%1.jpg").arg(i), "/o/ok.jpg", "the watermark file is missing", true});
        QCOMPARE(BatchReport::headingText(problems, 10), heading);
        QCOMPARE(BatchReport::rowText(problems.last()),
                 noted ? QStringLiteral("Converted; the watermark file is missing")
                       : QStringLiteral("Not converted: the file could not be read"));
        QVERIFY(!BatchReport::showFor(MainWindow::existing(), {}, 10));
    }
};

VANTRELL_APP_TEST_MAIN(TestBatchEnd)
#include "test_batchend.moc"
