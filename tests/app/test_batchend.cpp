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
#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "engine/encoderEngine.h"
#include "imaging/SourceFixtures.h"
#include "platform/Reveal.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// What the screen showed at the moment the report appeared: the sheet and the progress timer.
class ReportWatch : public QObject {
public:
    explicit ReportWatch(MainWindow* w) : w_(w) { qApp->installEventFilter(this); }
    ~ReportWatch() override { qApp->removeEventFilter(this); }
    int shown = 0;
    bool sheetUp = false;
    bool timerOn = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && qobject_cast<BatchReport*>(o)) {
            ++shown;
            sheetUp = sheetUp || StartSheet::instance()->isVisible();
            timerOn = timerOn || w_->timerProgressUpdate()->isActive();
        }
        return false;
    }

private:
    MainWindow* w_;
};

// The batch has ended and left the window to the user: the sheet gone, the timer stopped,
// nothing modal, and the report's OK, clicked as the window system delivers a click (which a
// modal sheet would hold back), closes it.
void checkEndedAndTakingInput(MainWindow* w, const ReportWatch& watch) {
    StartSheet* sheet = StartSheet::instance();
    QCOMPARE(watch.shown, 1);
    QVERIFY2(!watch.sheetUp, "the report showed while the sheet was up");
    QVERIFY2(!watch.timerOn, "the report showed before the timer stopped");
    QVERIFY(!sheet->isVisible());
    QCOMPARE(sheet->state(), StartSheet::State::Hidden);
    QVERIFY(!w->timerProgressUpdate()->isActive());
    QVERIFY(!GlobalProperties::isConverting);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QPointer<BatchReport> report = BatchReport::current();
    QVERIFY(report && report->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(report));
    QPushButton* ok = report->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    const QPoint at = ok->mapTo(report.data(), ok->rect().center());
    QTest::mouseClick(report->windowHandle(), Qt::LeftButton, {}, at);
    QTRY_VERIFY_WITH_TIMEOUT(!report || !report->isVisible(), testwaits::kWorkMs);
}

} // namespace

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
        batch::batchHooks().engineMade = nullptr;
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

    // The engine ends between the sheet's part of a progress tick and the rest of it (the tick's
    // move of the sheet's bar lets it go on and waits for its end), with the sheet in each state
    // it can be in. The report never shows while the sheet is up: the tick that read the batch
    // still running leaves the end to the next, which hides the sheet, stops the timer and then
    // shows the report, and the window takes input again.
    void endBetweenTheSheetsTickAndTheWindows_data() {
        QTest::addColumn<QString>("state");
        for (const char* state :
             {"converting", "stopped", "cancelled from the toolbar", "ready", "starting", "hidden"})
            QTest::newRow(state) << QString(state);
    }
    void endBetweenTheSheetsTickAndTheWindows() {
        QFETCH(QString, state);
        BatchEnd::hooks().applicationActive = [] { return true; };
        QTemporaryDir src, out;
        // The damaged file fails first, so there is a report however the batch ends.
        QStringList sources{photofixtures::writeDamaged(src.filePath("IMG_0001 cut.JPG"), 120, 90)};
        sources << photofixtures::writeFolder(src.filePath("Roll"), 1, 120, 90);
        GlobalProperties::setOutputFolder(out.path());
        StartSheet* sheet = StartSheet::instance();
        sheet->DestinationFolderName->clear();
        PrefWindow::instance()->PrefMovetotrash->setChecked(false);
        PrefWindow::instance()->PrefOpenInFinder->setChecked(false);
        MainWindow* w = MainWindow::existing();
        GlobalProperties::bestanden = sources;
        GlobalFunctions::processDroppedImages();

        // The engine waits at the photo until the latch opens.
        QSemaphore atPhoto, latch;
        batch::batchHooks().engineMade = [&](encoderEngine& e) {
            e.jobCount = 1;
            e.onFileStarted = [&](int index) {
                if (index != 1) return;
                atPhoto.release();
                latch.acquire();
            };
        };
        const auto unblock = qScopeGuard([&] { latch.release(); });
        const ReportWatch watch(w);

        // The sheet is put in its state once the engine waits at the photo (a Stop before would
        // end the batch before it got there).
        if (state == "converting" || state == "stopped" || state == "cancelled from the toolbar") {
            w->startBatchTimer_Action();
            QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(sheet->state(), StartSheet::State::Converting, testwaits::kWorkMs);
            QVERIFY(atPhoto.tryAcquire(1, testwaits::kWorkMs));
            if (state == "stopped") QTest::mouseClick(sheet->PushButton4, Qt::LeftButton);
            if (state == "cancelled from the toolbar") w->startBatchTimer_Action();
        } else {
            // A batch started without the sheet's Convert.
            if (state != "hidden") w->startBatchTimer_Action();
            QVERIFY(GlobalFunctions::startBatchProcess());
            QVERIFY(atPhoto.tryAcquire(1, testwaits::kWorkMs)); // no tick meanwhile
            if (state == "starting") QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
        }
        const StartSheet::State before = sheet->state();
        const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
        QVERIFY(engine && !engine->processDone);

        sheet->ProgressBar1->setValue(0);
        bool released = false;
        const auto c = connect(sheet->ProgressBar1, &QProgressBar::valueChanged, this, [&] {
            if (released) return;
            released = true;
            latch.release();
            engine->wait(testwaits::kWorkMs);
        });
        w->timerProgressUpdate_Action();
        disconnect(c);
        QVERIFY(released);
        QVERIFY(engine->processDone);
        // This tick read the batch running: the sheet, the timer and the report are as they were.
        QCOMPARE(sheet->state(), before);
        QCOMPARE(sheet->isVisible(), state != "hidden");
        QVERIFY(w->timerProgressUpdate()->isActive());
        QCOMPARE(watch.shown, 0);

        w->timerProgressUpdate_Action(); // the next tick
        checkEndedAndTakingInput(w, watch);
        QCOMPARE(engine->failures().size(), 1);
        QCOMPARE(engine->failures()[0].source, sources[0]);
    }

    // The two batches that ended with a report, driven through the window as a user does: a
    // combined PDF of photos with a damaged one among them, and a batch whose sources go to the
    // Trash with one photo added twice. Each ends with the sheet gone and the window free.
    void batchesThatEndWithAReport_data() {
        QTest::addColumn<bool>("combinedPdf");
        QTest::newRow("a combined PDF with a damaged photo") << true;
        QTest::newRow("to the Trash, one photo added twice") << false;
    }
    void batchesThatEndWithAReport() {
        QFETCH(bool, combinedPdf);
        BatchEnd::hooks().applicationActive = [] { return true; };
        QTemporaryDir src, out;
        const QString roll = src.filePath("Roll");
        QStringList photos = photofixtures::writeCopies(roll, 6, 320, 240);
        if (combinedPdf) photofixtures::writeDamaged(QDir(roll).filePath("IMG_0007.JPG"), 320, 240);
        GlobalProperties::setOutputFolder(out.path());
        StartSheet* sheet = StartSheet::instance();
        sheet->DestinationFolderName->clear();
        PrefWindow::instance()->PrefMovetotrash->setChecked(!combinedPdf);
        PrefWindow::instance()->PrefOpenInFinder->setChecked(false);
        MainWindow* w = MainWindow::existing();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        SettingsWindow* settings = SettingsWindow::instance();
        if (combinedPdf) {
            settings->encodeFormat()->setListIndex(10);
            settings->encodePDFSeperated()->setValue(true);
        }

        // The folder dropped, and one of its photos dropped again.
        std::unique_ptr<QMimeData> folder(droptest::filesMime({roll}));
        QVERIFY(droptest::sendDrop(w, folder.get()));
        QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), combinedPdf ? 7 : 6, testwaits::kWorkMs);
        if (!combinedPdf) {
            QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);
            std::unique_ptr<QMimeData> again(droptest::filesMime({photos[2]}));
            QVERIFY(droptest::sendDrop(w, again.get()));
            QTRY_COMPARE_WITH_TIMEOUT(w->files()->count(), 7, testwaits::kWorkMs);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!w->dropScan()->isRunning(), testwaits::kWorkMs);

        const ReportWatch watch(w);
        NSToolbarMain* toolbar = w->MainToolbar();
        QTest::mouseClick(toolbar->BtConvert, Qt::LeftButton, {}, toolbar->BtConvert->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(sheet->isVisible(), testwaits::kWorkMs);
        QTest::mouseClick(sheet->PushButton1, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(GlobalProperties::isConverting, testwaits::kWorkMs);
        QTRY_VERIFY_WITH_TIMEOUT(!w->timerProgressUpdate()->isActive(), testwaits::kWorkMs);
        checkEndedAndTakingInput(w, watch);

        const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
        const auto failures = engine->failures();
        QCOMPARE(failures.size(), 1);
        if (combinedPdf) {
            QCOMPARE(failures[0].source, QDir(roll).filePath("IMG_0007.JPG"));
            // One document, named after the first photo in the list, a page for each of the six.
            const QStringList written = QDir(out.path()).entryList(QDir::Files);
            QCOMPARE(written.size(), 1);
            QVERIFY(written[0].endsWith(".pdf"));
            QCOMPARE(fixtures::pdfPageSizes(QDir(out.path()).filePath(written[0])).size(), 6);
        } else {
            // The second entry finds its source gone to the Trash with the first: it cannot be
            // read, or, read before, cannot go to the Trash again.
            QCOMPARE(failures[0].source, photos[2]);
            for (const QString& p : photos)
                QVERIFY2(!QFile::exists(p), qPrintable(p));
            QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), failures[0].ok ? 7 : 6);
        }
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
