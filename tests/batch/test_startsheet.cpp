// The output sheet over the main window and the batch start: the sheet's states driving a real
// engine on generated pictures, the refused second start, the settings snapshot, the folder
// chooser.
#include "BatchTestUtil.h"
#include "FakeSettingsWindow.h"
#include "TestWaits.h"
#include "app/MainWindow.h"
#include "batch/BatchHooks.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/SnapshotTable.h"
#include "batch/StartSheet.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/SettingsFields.h"
#include "engine/encoderEngine.h"
#include "imaging/Image.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <vips/vips8>

using namespace batchtest;

namespace {

// JPEGs with a gradient and an embedded sRGB profile, 01.jpg, 02.jpg...; the first is large so
// the batch is still converting it when the test looks.
QStringList makeSources(const QString& dir, int n, int firstWidth = 64) {
    // Returns the paths in the order of their numbers, so index i belongs to the name i + 1.
    // Calling it again for the same folder overwrites the files from 01.jpg on.
    imaging::ensureVips();
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // A 3:2 picture in whole pixels: 64 gives 42 rows and 4000 gives 2666. Only the first
        // picture takes firstWidth; the others stay small to keep the run short.
        const int w = i == 0 ? firstWidth : 64, h = w * 2 / 3;
        // Two digits padded with 0, so the tests can build the expected output names with the same
        // pattern.
        const QString p = QDir(dir).filePath(QString("%1.jpg").arg(i + 1, 2, 10, QChar('0')));
        vips::VImage x = vips::VImage::xyz(w, h);
        // Red rises from left to right and green from top to bottom, both kept below 255. Blue is
        // 20 per index, which makes the pictures differ; even the eighth, at 140, fits in 8 bits.
        vips::VImage rgb =
            (x[0] * (255.0 / w)).bandjoin(x[1] * (255.0 / h)).bandjoin(20.0 * i).cast(VIPS_FORMAT_UCHAR);
        // Source and target are both sRGB, so the step is there for the profile it attaches. The
        // input profile is named because a generated picture has none of its own.
        rgb = rgb.icc_transform("srgb",
                                vips::VImage::option()->set("input_profile", "srgb")->set("embedded", false));
        rgb.jpegsave(p.toUtf8().constData(), vips::VImage::option()->set("Q", 90));
        out << p;
    }
    return out;
}

} // namespace

// One sheet serves the whole run, moving from Hidden through Ready, Starting, Converting and,
// after a cancel, Stopping back to Hidden. The hooks give the batch start this fixture's settings
// window, file list and timer. The timer calls tick(), which is what tells the sheet that the
// engine has ended, so a test that waits must keep the event loop running. Texts and switches on
// the sheet carry over between tests.
class TestStartSheet : public QObject {
    Q_OBJECT
    MainWindow* main_ = nullptr;
    // The main window's own list; the tests empty and fill it but don't replace it.
    FileList* files_ = nullptr;
    // Made anew for each test, so control values set in one test don't reach the next.
    std::unique_ptr<FakeSettingsWindow> settings_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<QTemporaryDir> out_;
    // Raised when the batch start asks for the file list, which it does once for each engine it
    // makes. A refused start must leave it unchanged.
    int enginesMade_ = 0;

    StartSheet* sheet() { return StartSheet::instance(); }

    // The main window's progress timer as far as the sheet needs it.
    void tick() {
        // Read once and used for both steps below, so the sheet and the timer act on the same
        // answer even if the engine ends in between. Before the first batch there is no engine.
        const bool ended = GlobalProperties::encoder && GlobalProperties::encoder->processDone;
        // The sheet gets its last tick before the timer stops; without it the sheet would never
        // learn of the end and stay open.
        sheet()->progressTick(ended);
        if (ended) {
            timer_->stop();
            // The main window lowers this flag in the real program; here the fixture has to.
            GlobalProperties::isConverting = false;
        }
    }

    // Call this only after a batch was started, as it uses the engine without checking that there
    // is one.
    void waitForEnd() {
        QTRY_COMPARE_WITH_TIMEOUT(sheet()->state(), StartSheet::State::Hidden, testwaits::kWorkMs);
        // The sheet hides as soon as the engine reports its work done, which can be a moment
        // before the thread has ended. Joining it here keeps the next test from meeting a live
        // thread, which would make its start refused.
        QVERIFY(GlobalProperties::encoder->wait(60000));
    }

private Q_SLOTS:
    void initTestCase() {
        main_ = MainWindow::instance();
        files_ = main_->files();
    }
    void init() {
        files_->clear();
        settings_ = std::make_unique<FakeSettingsWindow>();
        settings_->get<HUDPopupMenu>("encodeFormat")->setListIndex(2); // PNG
        // A new folder for each test, so an output file found there was written by that test's
        // batch.
        out_ = std::make_unique<QTemporaryDir>();
        GlobalProperties::setOutputFolder(out_->path());
        timer_ = std::make_unique<QTimer>();
        // Short, so that a test sees the state changes soon after they happen. The timer isn't
        // started here; the batch start does that.
        timer_->setInterval(10);
        connect(timer_.get(), &QTimer::timeout, this, &TestStartSheet::tick);
        enginesMade_ = 0;
        // Defaults first, then the replacements. In this order a hook that an earlier test set,
        // such as the folder chooser, can't stay behind.
        batch::batchHooks() = batch::defaultBatchHooks();
        batch::batchHooks().settingsWindow = [this] { return settings_.get(); };
        batch::batchHooks().fileList = [this] {
            ++enginesMade_;
            return files_;
        };
        batch::batchHooks().progressTimer = [this] { return timer_.get(); };
    }

    // Runs after a failed test too, so it can't assume that the batch has ended or that the sheet
    // is closed.
    void cleanup() {
        // The engine may still be using the list and the folder, which the next init() clears and
        // replaces.
        if (GlobalProperties::encoder) GlobalProperties::encoder->wait(60000);
        if (sheet()->state() != StartSheet::State::Hidden) {
            // Asks for an early end. The wait below runs the event loop, so ticks still arrive and
            // can bring the sheet to Hidden.
            GlobalProperties::cancelProcess = true;
            QTRY_COMPARE_WITH_TIMEOUT(sheet()->state(), StartSheet::State::Hidden, testwaits::kWorkMs);
        }
        // Only now, because the wait above depends on the ticks.
        timer_.reset();
        batch::batchHooks() = batch::defaultBatchHooks();
        // These flags are global, and a leftover value would look like a running or cancelled
        // batch to the next test.
        GlobalProperties::isConverting = false;
        GlobalProperties::cancelProcess = false;
    }

    // Has to stay ahead of the tests that type into the sheet or switch its boxes, since it checks
    // the values the sheet was created with.
    void createdHiddenWithItsDefaults() {
        StartSheet* s = sheet();
        QVERIFY(!s->isVisible());
        QCOMPARE(s->size(), QSize(450, 219));
        // Twice the window's width: the options fill the left 450 pixels and the progress the
        // right 450. Starting a batch slides the panel to -450.
        QCOMPARE(s->PagePanel1->geometry(), QRect(0, 0, 900, 219));
        // The labels and the fields cross: "Prefix:" labels encodeSuffix, "Suffix:" encodePrefix.
        QCOMPARE(s->Label2->text(), QString("Prefix:"));
        QCOMPARE(s->Label2->geometry().top(), s->encodeSuffix->geometry().top());
        QVERIFY(s->Label2->geometry().right() < s->encodeSuffix->geometry().left());
        QCOMPARE(s->Label1->text(), QString("Suffix:"));
        QVERIFY(s->Label1->geometry().right() < s->encodePrefix->geometry().left());
        QVERIFY(s->DestinationFolderName->text().startsWith("Image_"));
        // A slash in the name would make a folder within a folder.
        QVERIFY(!s->DestinationFolderName->text().contains('/'));
        QVERIFY(s->PushButton1->isDefault());
        QVERIFY(s->DestinationPath->isReadOnly());
        // The progress half lies right of the window until the panel slides.
        for (QWidget* w : {static_cast<QWidget*>(s->ProgressBar1), static_cast<QWidget*>(s->PushButton4),
                           static_cast<QWidget*>(s->ProgressLabrl)})
            QVERIFY(w->geometry().left() >= 491);
        // The engine's defaults hold what the sheet and the preferences start with (but for the
        // dated folder name), as they hold the settings window's.
        const engine::EngineSettings defaults = engine::EngineSettings::windowDefaults();
        // Goes through the table the batch start copies from and compares each window control with
        // the engine's own default, as text. A default changed on one side only shows up here.
        for (const batch::SnapshotField& f : batch::snapshotFields()) {
            if (f.from == batch::SettingsSource::SettingsWindow ||
                QByteArray(f.field) == "DestinationFolderName")
                continue;
            QWidget* window = f.from == batch::SettingsSource::StartSheet ? static_cast<QWidget*>(s)
                                                                          : PrefWindow::instance();
            // "?" stands for a control that could not be read, so such a field fails with a
            // visible mark.
            QCOMPARE(batch::readControl(window, f.control, f.kind).value_or("?"),
                     engine::settingsFieldText(defaults, QString::fromLatin1(f.field)));
        }
    }

    // Only slashes are replaced: 12/26/25 becomes Image_12_26_25, while dots and dashes, which
    // don't divide a path, stay.
    void optionalFolderDefault_data() {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("name");
        QTest::newRow("slashes") << "12/26/25"
                                 << "Image_12_26_25";
        QTest::newRow("dots stay") << "26.12.25"
                                   << "Image_26.12.25";
        QTest::newRow("dashes stay") << "2025-12-26"
                                     << "Image_2025-12-26";
    }
    void optionalFolderDefault() {
        QFETCH(QString, date);
        QFETCH(QString, name);
        QCOMPARE(StartSheet::defaultFolderName(date), name);
    }

    void sameFolderSwitchDimsTheFolderChooser() {
        StartSheet* s = sheet();
        // Clicked at the left end, where the check mark is.
        QTest::mouseClick(s->EncodetoSameFolder, Qt::LeftButton, {}, QPoint(5, 11));
        QVERIFY(s->EncodetoSameFolder->isChecked());
        QVERIFY(!s->PushButton3->isEnabled());
        QVERIFY(!s->DestinationPath->isEnabled());
        // The subfolder's name still applies when the output goes next to the source, so its field
        // stays usable.
        QVERIFY(s->DestinationFolderName->isEnabled());
        // The second click also leaves the shared sheet as it was found.
        QTest::mouseClick(s->EncodetoSameFolder, Qt::LeftButton, {}, QPoint(5, 11));
        QVERIFY(s->PushButton3->isEnabled());
        QVERIFY(s->DestinationPath->isEnabled());
    }

    // A choice is taken only if a file can be created in the folder. A cancel is silent, while a
    // refused folder gives a message with its path.
    void setFolder_data() {
        QTest::addColumn<QString>("choice"); // "out": a writable folder; "" cancels
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("message");
        QTest::newRow("writable") << "out" << true << QString();
        QTest::newRow("cancelled") << "" << false << QString();
        // No file can be created there, not even by root.
        QTest::newRow("not writable") << "/proc" << false << "/proc/\n\nYou have no writing permittion";
        QTest::newRow("gone") << "/nonexistent-folder" << false
                              << "/nonexistent-folder/\n\nYou have no writing permittion";
    }
    void setFolder() {
        QFETCH(QString, choice);
        QFETCH(bool, taken);
        QFETCH(QString, message);
        Messages messages;
        QTemporaryDir chosen;
        // The writable folder has a new name in each run, so the row can only hold the word "out"
        // in its place.
        const QString path = choice == "out" ? chosen.path() : choice;
        QString title, accept, start;
        // Notes the title, the button text and the start folder it is given, and answers with the
        // row's path. An empty path means the user cancelled.
        batch::batchHooks().chooseFolder = [&](QWidget*, const QString& t, const QString& a,
                                               const QString& s) {
            title = t;
            accept = a;
            start = s;
            return path;
        };
        // The field shows the folder with a slash at its end, while the shared setting keeps the
        // path without one.
        const QString before = "/previous/";
        GlobalProperties::setOutputFolder("/previous");
        // Field and setting start out equal, so a refused choice can be seen to leave both alone.
        sheet()->setDestinationPath("/previous");
        QTest::mouseClick(sheet()->PushButton3, Qt::LeftButton);
        QCOMPARE(title, QString("Output Folder"));
        QCOMPARE(accept, QString("Select Folder"));
        // The dialog starts in the pictures folder, not in the folder set before.
        QCOMPARE(start, platform::SpecialFolder::Pictures().posixPath());
        QCOMPARE(GlobalProperties::outputFolder(), taken ? path : QString("/previous"));
        QCOMPARE(sheet()->DestinationPath->text(), taken ? path + "/" : before);
        QCOMPARE(messages.shown, message.isEmpty() ? QStringList() : QStringList{message});
        if (taken) {
            // The probe file is gone again.
            QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
        }
    }

    void cancelHidesWithoutStarting() {
        files_->append(makeSources(out_->path(), 1));
        QVERIFY(sheet()->openForBatch(main_, 1));
        QVERIFY(sheet()->isVisible());
        QCOMPARE(sheet()->parentWidget(), static_cast<QWidget*>(main_));
        // Having a parent doesn't embed it: it is a window of its own that blocks only the main
        // window.
        QVERIFY(sheet()->isWindow());
        QCOMPARE(sheet()->windowModality(), Qt::WindowModal);
        sheet()->encodeSuffix->setText("kept");
        // Escape must do the same as the Cancel button, which the second half of this test
        // presses.
        QTest::keyClick(sheet(), Qt::Key_Escape);
        QCOMPARE(sheet()->state(), StartSheet::State::Hidden);
        QVERIFY(!sheet()->isVisible());
        // No engine was made, so cancelling leaves nothing to clean up.
        QCOMPARE(enginesMade_, 0);
        QVERIFY(sheet()->openForBatch(main_, 1));
        // The sheet is hidden and shown again, not rebuilt, so typed texts last from one opening
        // to the next.
        QCOMPARE(sheet()->encodeSuffix->text(), QString("kept"));
        QTest::mouseClick(sheet()->PushButton2, Qt::LeftButton);
        QVERIFY(!sheet()->isVisible());
    }

    // The folder field only shows the folder Set Folder chose: a click gives it no focus, typed
    // keys change nothing, Tab passes it by; its text can still be selected for copying.
    void folderFieldTakesNoTyping() {
        StartSheet* s = sheet();
        s->setDestinationPath("/home/ana/Pictures/Holiday");
        QVERIFY(s->openForBatch(main_, 1));
        // A failing check leaves the function early, and the guard then closes the sheet for the
        // next test. It does so only in the Ready state, as on the normal path the sheet is
        // already hidden.
        const auto hide = qScopeGuard([s] {
            if (s->state() == StartSheet::State::Ready) s->PushButton2_Action();
        });
        // Focus can only be judged in the active window, and activation comes from the window
        // system with a delay, hence the wait.
        s->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(s), testwaits::kWorkMs);
        const QString shown = s->DestinationPath->text();
        QCOMPARE(s->DestinationPath->cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(s->DestinationPath, Qt::LeftButton, {}, QPoint(60, 12));
        QVERIFY(!s->DestinationPath->hasFocus());
        // May be null when nothing has the focus; the uses below allow for that.
        QWidget* typedInto = QApplication::focusWidget();
        QVERIFY(typedInto != s->DestinationPath);
        // Keys sent to the field itself, and to wherever the focus is.
        QTest::keyClicks(s->DestinationPath, "/tmp/elsewhere");
        QTest::keyClick(s->DestinationPath, Qt::Key_Backspace);
        // Ctrl+V, as pasting would be another way in.
        QTest::keyClick(s->DestinationPath, Qt::Key_V, Qt::ControlModifier);
        if (typedInto) QTest::keyClicks(typedInto, "x");
        QCOMPARE(s->DestinationPath->text(), shown);

        // Tab walks the other three fields in their order, never this one.
        QStringList fields;
        // Enough steps to go round the sheet from wherever the focus was. Buttons and boxes on the
        // way are passed over without being noted.
        for (int i = 0; i < 24; ++i) {
            QWidget* at = QApplication::focusWidget();
            QVERIFY(at != s->DestinationPath);
            // A field is noted only when it differs from the last one noted, so staying in a field
            // doesn't repeat its name.
            if (auto* f = qobject_cast<QLineEdit*>(at);
                f && (fields.isEmpty() || fields.last() != f->objectName()))
                fields << f->objectName();
            // With no focus the key goes to the sheet itself, which lets the walk begin.
            QTest::keyClick(at ? at : static_cast<QWidget*>(s), Qt::Key_Tab);
        }
        // The starting point is open, so the three names need only appear in this order somewhere
        // along the walk.
        QVERIFY2(fields.join(",").contains("DestinationFolderName,encodeSuffix,encodePrefix"),
                 qPrintable(fields.join(",")));

        // Selected with the mouse, for copying.
        QTest::mousePress(s->DestinationPath, Qt::LeftButton, {}, QPoint(4, 12));
        // Dragged from x 4 to x 280, across the whole text, which must then be selected in full.
        QTest::mouseMove(s->DestinationPath, QPoint(280, 12));
        QTest::mouseRelease(s->DestinationPath, Qt::LeftButton, {}, QPoint(280, 12));
        QCOMPARE(s->DestinationPath->selectedText(), shown);
        QVERIFY(!s->DestinationPath->hasFocus());
        QCOMPARE(s->DestinationPath->text(), shown);
        // The sheet is shared, so the selection shouldn't be there when it next opens.
        s->DestinationPath->deselect();
        QTest::mouseClick(s->PushButton2, Qt::LeftButton);
        QVERIFY(!s->isVisible());
        // Nor did the typing change the folder the batch writes to.
        QCOMPARE(GlobalProperties::outputFolder(), out_->path());
    }

    void convertRunsTheBatchToHidden() {
        QTemporaryDir src;
        // The first picture, 4000 pixels wide, keeps the engine busy long enough for the checks
        // made during the conversion.
        const QStringList sources = makeSources(src.path(), 3, 4000);
        files_->append(sources);
        StartSheet* s = sheet();
        s->encodeSuffix->setText("pre_"); // labelled "Prefix:"
        s->encodePrefix->setText("_suf"); // labelled "Suffix:"
        // The colon is dropped from the folder's name: the results are looked for in BatchOne.
        s->DestinationFolderName->setText("Batch:One");
        QVERIFY(s->openForBatch(main_, 3));
        // A refusal must leave the open sheet as it is; the steps below go on with it.
        QVERIFY(!s->openForBatch(main_, 3)); // already showing

        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        // The press doesn't start the engine yet. The sheet first waits in Starting while the
        // panel slides, and only then begins the batch.
        QCOMPARE(s->state(), StartSheet::State::Starting);
        QCOMPARE(s->PushButton1->text(), QString("Cancel"));
        // Without the default, Return can't press the button that now reads Cancel.
        QVERIFY(!s->PushButton1->isDefault());
        QVERIFY(s->PushButton2->isHidden());
        QVERIFY(s->PushButton4->isHidden());
        // Raised when the engine starts, not when the button is pressed.
        QVERIFY(!GlobalProperties::isConverting);
        // A second press and Return during the wait, the slide under way, start nothing more.
        QTRY_VERIFY_WITH_TIMEOUT(s->PagePanel1->x() < 0, testwaits::kWorkMs);
        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        QTest::keyClick(s, Qt::Key_Return);
        QTest::keyClick(s, Qt::Key_Escape);
        QCOMPARE(s->state(), StartSheet::State::Starting);
        QVERIFY(s->isVisible());

        QTRY_COMPARE_WITH_TIMEOUT(s->state(), StartSheet::State::Converting, testwaits::kWorkMs);
        QCOMPARE(enginesMade_, 1);
        QVERIFY(GlobalProperties::isConverting);
        QVERIFY(!GlobalProperties::cancelProcess);
        // Kept to show later that the refused start did not replace the running engine, and to ask
        // it for its result at the end.
        const auto engine = GlobalProperties::encoder;
        QVERIFY(engine && encoderEngine::batchAlive());
        // While its thread lives no second batch starts, and the running engine stays.
        QVERIFY(!GlobalFunctions::startBatchProcess());
        QCOMPARE(GlobalProperties::encoder, engine);
        QCOMPARE(enginesMade_, 1);
        QVERIFY(s->PushButton4->isVisible());
        // -450 is half of the 900-pixel panel, which brings the progress half exactly into the
        // window.
        QTRY_COMPARE_WITH_TIMEOUT(s->PagePanel1->x(), -450, testwaits::kWorkMs); // the one-second slide

        waitForEnd();
        QVERIFY(!s->isVisible());
        QCOMPARE(s->PushButton1->text(), QString("Convert"));
        QVERIFY(!s->PushButton2->isHidden());
        QVERIFY(engine->processDone);
        QCOMPARE(enginesMade_, 1);
        // The count of finished files and the bar both have to reach 3, although the sheet closes
        // at the end.
        QCOMPARE(GlobalProperties::fototeller.load(), 3);
        QCOMPARE(s->ProgressBar1->value(), 3);
        // Each name shows the crossing of the fields: the text from encodeSuffix comes first and
        // the one from encodePrefix last, as in pre_01_suf.png.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(QFile::exists(
                QString("%1/BatchOne/pre_%2_suf.png").arg(out_->path()).arg(i, 2, 10, QChar('0'))));
        // The lines stay on the last file that was still in work.
        const int last = int(sources.indexOf(s->ProgressLabrl->text()));
        QVERIFY2(last >= 0, qPrintable(s->ProgressLabrl->text()));
        // Both lines must speak of the same file. Index 2, for example, is 03.jpg, so the second
        // line has to end in pre_03_suf.png.
        QVERIFY(s->ProgressLabrl1->text().endsWith(
            QString("/BatchOne/pre_%1_suf.png").arg(last + 1, 2, 10, QChar('0'))));
        // A batch that ran to its end leaves Convert without the default.
        QVERIFY(!s->PushButton1->isDefault());
    }

    void stopThenReturnWhileStoppingStartsNothing() {
        QTemporaryDir src;
        // A large first picture and seven more, so that work remains when Stop is pressed.
        files_->append(makeSources(src.path(), 8, 3000));
        StartSheet* s = sheet();
        QVERIFY(s->openForBatch(main_, 8));
        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->state(), StartSheet::State::Converting, testwaits::kWorkMs);
        // PushButton4 is the stop button on the progress half.
        QTest::mouseClick(s->PushButton4, Qt::LeftButton);
        QCOMPARE(s->state(), StartSheet::State::Stopping);
        QVERIFY(GlobalProperties::cancelProcess);
        // Lowered at once, though the engine's thread still works. The flag alone therefore can't
        // tell whether a new batch may start.
        QVERIFY(!GlobalProperties::isConverting);
        QVERIFY(s->PushButton1->isDefault());
        QCOMPARE(s->PushButton1->text(), QString("Convert"));
        // Return now presses the default Convert, which must not start a batch beside the
        // engine that is still finishing its file.
        QTest::keyClick(s, Qt::Key_Return);
        // The key and the mouse reach the same button by different ways, and both have to be
        // refused while stopping.
        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        QCOMPARE(s->state(), StartSheet::State::Stopping);
        QVERIFY(s->isVisible());
        waitForEnd();
        QCOMPARE(enginesMade_, 1);
        // After Stop, the next showing answers Return with Convert.
        files_->clear();
        // Overwrites 01.jpg with a small picture, so the second batch is short.
        files_->append(makeSources(src.path(), 1));
        QVERIFY(s->openForBatch(main_, 1));
        QTest::keyClick(s, Qt::Key_Return);
        QCOMPARE(s->state(), StartSheet::State::Starting);
        waitForEnd();
        // One engine before the stop and one after it; the presses in between made none.
        QCOMPARE(enginesMade_, 2);
    }

    void convertAsCancelAndTheMainWindowsCancel() {
        QTemporaryDir src;
        // Six files with a large first one, so the cancel comes before the batch is through.
        files_->append(makeSources(src.path(), 6, 3000));
        StartSheet* s = sheet();
        QVERIFY(s->openForBatch(main_, 6));
        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->state(), StartSheet::State::Converting, testwaits::kWorkMs);
        s->PushButton1_Action(); // reads "Cancel" (outside the window by now)
        QCOMPARE(s->state(), StartSheet::State::Stopping);
        QVERIFY(GlobalProperties::cancelProcess);
        QCOMPARE(s->PushButton1->text(), QString("Convert"));
        // Unlike the stop button, cancelling through this button leaves it without the default.
        QVERIFY(!s->PushButton1->isDefault());
        // A second cancel in the Stopping state doesn't change the state; it only makes Convert
        // the default again and shows the Cancel button.
        s->cancelByMainWindow();
        QVERIFY(s->PushButton1->isDefault());
        QVERIFY(!s->PushButton2->isHidden());
        // Hiding now would lose sight of an engine that hasn't finished.
        QTest::keyClick(s, Qt::Key_Escape); // not while stopping
        QVERIFY(s->isVisible());
        waitForEnd();
        QCOMPARE(enginesMade_, 1);
    }

    void mainWindowsConvertOpensTheSheetAndCancels() {
        QTemporaryDir src;
        const auto ids = files_->append(makeSources(src.path(), 3, 3000));
        // Marks the middle file as done. The batch must count and convert only the other two.
        files_->setSubtitle(ids[1], "Ready");
        // The same action opens the sheet when nothing is running and cancels when a batch is.
        main_->startBatchTimer_Action();
        StartSheet* s = sheet();
        QCOMPARE(s->state(), StartSheet::State::Ready);
        QVERIFY(s->isVisible());
        QCOMPARE(s->ProgressBar1->maximum(), 2); // the files still to convert
        // Earlier tests left the panel slid to the side, so opening has to bring it back to the
        // options.
        QCOMPARE(s->PagePanel1->x(), 0);
        QTest::mouseClick(s->PushButton1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(s->state(), StartSheet::State::Converting, testwaits::kWorkMs);
        main_->startBatchTimer_Action(); // Convert again: cancels
        QCOMPARE(s->state(), StartSheet::State::Stopping);
        QVERIFY(GlobalProperties::cancelProcess);
        QVERIFY(s->PushButton1->isDefault());
        QVERIFY(!s->PushButton2->isHidden());
        waitForEnd();
        QCOMPARE(enginesMade_, 1);
        // The finished file keeps its mark, as the batch didn't touch it.
        QCOMPARE(files_->at(1)->subtitle, QString("Ready"));
    }

    // The slider runs from 0 to 100 and the engine takes a fraction: 80 / 100 = 0.8. The other two
    // rows are the ends of the range.
    void snapshotCopy_data() {
        QTest::addColumn<int>("quality");
        QTest::addColumn<double>("compression");
        QTest::newRow("80") << 80 << 0.8;
        QTest::newRow("0") << 0 << 0.0;
        QTest::newRow("100") << 100 << 1.0;
    }
    // Starts the engine directly, without the sheet's states. The list is empty, so no file is
    // converted and only the copied settings matter. A value reaches the engine by way of the
    // window controls, the snapshot table and the engine's fields.
    void snapshotCopy() {
        QFETCH(int, quality);
        QFETCH(double, compression);
        FakeSettingsWindow& w = *settings_;
        w.get<HUDSlider>("encoderQuality")->setValue(quality);
        w.get<HUDPopupMenu>("WatermarkTextFont")->setListIndex(1);
        w.get<HUDPopupMenu>("VideoWatermarkRotate")->setListIndex(3);
        w.get<HUDPopupMenu>("encodeUnit")->setListIndex(4);
        // Blanks and a decimal comma, to show that the text is copied without trimming or
        // conversion.
        w.get<HUDTextField>("encodeWidth")->setText(" 12,5 ");
        w.get<HUDTextField>("encodeHeight")->setText("7");
        w.get<HUDTextField>("VideoWaterMarkFile")->setText("/tmp/mark.png");
        w.get<HUDCheckbox>("encoderemoveGPS")->setValue(true);
        w.get<HUDSlider>("encodeEdgesLevel")->setValue(9000);
        // This control has no value class of its own, so its colour travels as a Qt property.
        w.findChild<QWidget*>("WatermarkTextFontColor")->setProperty("FillColor", QColor(10, 20, 30));
        StartSheet* s = sheet();
        s->encodeSuffix->setText("before_");
        s->encodePrefix->setText("_after");
        s->DestinationFolderName->setText("sub");
        s->EncodetoSameFolder->setChecked(true);
        s->EncodeOverwriteFiles->setChecked(true);
        PrefWindow::instance()->PrefMovetotrash->setChecked(true);
        // The start has to clear this, or the new engine would stop before its first file.
        GlobalProperties::cancelProcess = true; // left from a cancelled batch

        // The engine of an earlier batch may still be held, so a new one is recognised by its
        // pointer.
        const auto previous = GlobalProperties::encoder;
        QVERIFY(GlobalFunctions::startBatchProcess());
        const auto e = GlobalProperties::encoder;
        QVERIFY(e && e != previous);
        QVERIFY(GlobalProperties::isConverting);
        QVERIFY(!GlobalProperties::cancelProcess);
        QVERIFY(timer_->isActive());
        // Changing a control now does not reach the running batch.
        w.get<HUDSlider>("encoderQuality")->setValue(5);
        s->encodeSuffix->setText("changed");
        // The fields are read only after the thread has ended, so nothing changes them during the
        // comparisons.
        QVERIFY(e->wait(60000));
        // Waiting for the thread blocked the event loop, so tick() had no chance to stop the timer
        // and lower the flag.
        timer_->stop();
        GlobalProperties::isConverting = false;

        QCOMPARE(e->compressionValue, compression);
        QCOMPARE(e->encodeWatermarkTextFont, QString("DejaVu Sans"));
        QCOMPARE(e->encodeWatermarkTextFontSize, QString("96"));
        QCOMPARE(e->encodeWatermarkRotate, 3);
        QCOMPARE(e->encodeUnit, 4);
        QCOMPARE(e->encodeWidth, QString(" 12,5 ")); // as typed
        // The same text is kept under two names in the engine, and both have to be filled.
        QCOMPARE(e->encoderencodeWidth, QString(" 12,5 "));
        QCOMPARE(e->encodeHeight, QString("7"));
        QCOMPARE(e->encoderencodeHeight, QString("7"));
        QCOMPARE(e->EncodeVideoWaterMarkFile, QString("/tmp/mark.png"));
        QVERIFY(e->encoderencoderemoveGPS);
        // Only the GPS box was ticked, so the other metadata must still be kept.
        QVERIFY(!e->encodeencoderemoveEXIF);
        QVERIFY(e->copyEXIF);
        QCOMPARE(e->encodeEdgesLevel, 9000);
        // This test doesn't set the controls behind this line and the next three, so their values
        // are the ones the settings window starts with.
        QCOMPARE(e->encodeBrightness, 100);
        QCOMPARE(e->encodeGammaAdjust, 75);
        QCOMPARE(e->VideoWatermarkPos, 1);
        QCOMPARE(e->tbInputTo, QString("255"));
        QCOMPARE(e->WatermarkTextFontColor, QColor(10, 20, 30));
        QCOMPARE(e->encodeSuffix, QString("before_"));
        QCOMPARE(e->encodePrefix, QString("_after"));
        QCOMPARE(e->DestinationFolderName, QString("sub"));
        QVERIFY(e->sameFolderasSource);
        QVERIFY(e->EncodeOverwriteFiles);
        QVERIFY(e->PrefMovetotrash);
        // The sheet and the preferences window outlive this row. The settings window needs no such
        // care, as init() makes a new one.
        s->EncodetoSameFolder->setChecked(false);
        s->EncodeOverwriteFiles->setChecked(false);
        PrefWindow::instance()->PrefMovetotrash->setChecked(false);
    }

    // A control that is missing or of another kind than the table says can't be read, and the
    // failure then names it.
    void everySettingsControlIsRead() {
        for (const batch::SnapshotField& f : batch::snapshotFields())
            if (f.from == batch::SettingsSource::SettingsWindow)
                QVERIFY2(batch::readControl(settings_.get(), f.control, f.kind), f.control);
        // The count covers the fields of all three windows. The loop checks only what the table
        // lists, so a dropped row would pass it; adding or removing a field means changing this
        // number as well.
        QCOMPARE(batch::snapshotFields().size(), 81);
    }
};

// Widgets, focus and key presses need a full QApplication.
QTEST_MAIN(TestStartSheet)
#include "test_startsheet.moc"
