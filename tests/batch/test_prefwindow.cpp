// The preferences window and the preference routines with a main window's frame.
#include "BatchTestUtil.h"
#include "TestScreens.h"
#include "UnusableFiles.h"
#include "app/MainWindow.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/PreferenceFile.h"
#include "batch/SettingsText.h"
#include "core/GlobalProperties.h"
#include "settings/SettingsWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

using namespace batchtest;

namespace {
// Gathers the four separate values so that one comparison covers the whole frame and a failure
// prints it in full.
QRect frameOf(MainWindow* w) {
    return QRect(w->Left(), w->Top(), w->Width(), w->Height());
}
// The reverse of frameOf(). QRect is given left first, then top, so QRect(40, 60, ...) means left
// 40 and top 60.
void setFrame(MainWindow* w, const QRect& r) {
    w->setHeight(r.height());
    w->setWidth(r.width());
    w->setTop(r.top());
    w->setLeft(r.left());
}
} // namespace

// The order of the tests matters. The preferences window is a single object that stays once made,
// so the tests that need it absent come first, then the one that checks its initial switches, then
// those that change them. Switch values carry over from one test to the next.
class TestPrefWindow : public QObject {
    Q_OBJECT
    MainWindow* main_ = nullptr;

private Q_SLOTS:
    // First, while nothing has made the window yet: the main window's opening loads the
    // preferences, and without a file that makes no preferences window.
    void initTestCase() {
        QFile::remove(batch::preferenceFilePath());
        main_ = MainWindow::instance();
        QVERIFY(!PrefWindow::exists());
    }
    // A frame that none of the preference files used here holds, so a load that changes the frame
    // can be told from one that leaves it alone.
    void init() { setFrame(main_, QRect(40, 60, 846, 472)); }

    void missingFileChangesNothing() {
        QFile::remove(batch::preferenceFilePath());
        // A missing file is not an error: the load reports success and keeps the current frame.
        QVERIFY(GlobalFunctions::Preferences_Load());
        QCOMPARE(frameOf(main_), QRect(40, 60, 846, 472));
        QVERIFY(!PrefWindow::exists());
    }

    void windowLayout() {
        // The first call in the run that makes the window, which is why the switches can be
        // expected unchecked below.
        PrefWindow* w = PrefWindow::instance();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->size(), QSize(487, 174));
        QCOMPARE(w->windowTitle(), QString("Preferences"));
        QCOMPARE(w->Label2->text(), QString("When Finished"));
        QCOMPARE(w->Label2->geometry(), QRect(0, 17, 144, 26));
        // Caption and top edge of each box. The first three follow at steps of 28 pixels (21, 49,
        // 77); the last stands apart at 121.
        const std::tuple<QCheckBox*, QString, int> boxes[] = {
            {w->PrefSoundWhenFinished, "Play Audio Notification", 21},
            {w->PrefOpenInFinder, "Open in Finder", 49},
            {w->PrefMovetotrash, "Move Original File to Trash", 77},
            {w->PrefKeepOriginalData, "Keep Original File Creation/Modification Date", 121}};
        for (const auto& [box, caption, top] : boxes) {
            QCOMPARE(box->text(), caption);
            QCOMPARE(box->geometry(), QRect(150, top, 317, 19));
            QVERIFY(!box->isChecked());
        }
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
    }

    void frameAndSwitchesRoundTrip() {
        PrefWindow* w = PrefWindow::instance();
        // Matches the stored file's name, which gives height, width, top and left in that order,
        // while QRect takes left and top first.
        setFrame(main_, QRect(100, 22, 846, 472));
        w->PrefOpenInFinder->setChecked(true);
        w->PrefKeepOriginalData->setChecked(true);
        QVERIFY(GlobalFunctions::Preferences_Save());
        // The whole file is compared byte by byte, so the two switches left off have to be written
        // as off too.
        QCOMPARE(readAll(batch::preferenceFilePath()), readAll(dataFile("prefs_472x846_at_22_100.plist")));

        // Everything saved is changed first; otherwise a load that did nothing would pass the
        // checks below.
        w->PrefOpenInFinder->setChecked(false);
        w->PrefKeepOriginalData->setChecked(false);
        // Unchecking in code, without a click, already reaches the engine's copy.
        QVERIFY(!GlobalProperties::PrefKeepOriginalData);
        setFrame(main_, QRect(5, 5, 600, 400));
        QVERIFY(GlobalFunctions::Preferences_Load());
        QCOMPARE(frameOf(main_), QRect(100, 22, 846, 472));
        QVERIFY(w->PrefOpenInFinder->isChecked());
        QVERIFY(!w->PrefMovetotrash->isChecked());
        // Loading the switch sets the engine's copy before any batch.
        QVERIFY(w->PrefKeepOriginalData->isChecked());
        QVERIFY(GlobalProperties::PrefKeepOriginalData);
    }

    void fallbacksReachTheWindow() {
        // Three values the reader replaces: height 200 becomes 445, top 0 becomes 50 and left -300
        // becomes 1. The replaced values, not the written ones, must arrive at the window.
        QVERIFY(writeAll(batch::preferenceFilePath(),
                         (batch::settingstext::header() + "\r<key>Window_Height 200</key>\r <false/>\r"
                                                          "<key>Window_Pos_Top 0</key>\r <false/>\r"
                                                          "<key>Window_Pos_Left -300</key>\r <false/>\r")
                             .toUtf8()));
        QVERIFY(GlobalFunctions::Preferences_Load());
        QCOMPARE(frameOf(main_), QRect(1, 50, 846, 445)); // no width key: the width stays
    }

    void clickingKeepDatesSetsTheSharedSwitch() {
        PrefWindow* w = PrefWindow::instance();
        // A known starting state, since an earlier test may have left the switch on.
        w->PrefKeepOriginalData->setChecked(false);
        // Aimed at the check mark at the left end, as the middle of the 317-pixel-wide box may lie
        // beyond its caption.
        QTest::mouseClick(w->PrefKeepOriginalData, Qt::LeftButton, {}, QPoint(5, 9));
        QVERIFY(GlobalProperties::PrefKeepOriginalData);
        QTest::mouseClick(w->PrefKeepOriginalData, Qt::LeftButton, {}, QPoint(5, 9));
        QVERIFY(!GlobalProperties::PrefKeepOriginalData);
    }

    void closingOnlyHidesAndKeepsTheSwitches() {
        PrefWindow* w = PrefWindow::instance();
        w->showWindow();
        // The close below has to act on a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->PrefMovetotrash->setChecked(true);
        w->close();
        QVERIFY(!w->isVisible());
        // The same object comes back, so closing has hidden it and not destroyed it.
        QCOMPARE(PrefWindow::instance(), w);
        w->showWindow();
        QVERIFY(w->isVisible());
        QVERIFY(w->PrefMovetotrash->isChecked());
        w->close();
    }

    void unusableFileCountsAsMissing_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : testfiles::unusableKinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void unusableFileCountsAsMissing() {
        // A start with such a file in the preference file's place reads nothing of it: the window
        // opens with its own frame and the switches stay, as without a file. The next save puts a
        // regular file in its place, never writing through it.
        QFETCH(QString, kind);
        const QString path = batch::preferenceFilePath();
        // Imitates a program start within one process. The old windows must be destroyed first,
        // because instance() would hand them back without loading again. main_ is renewed because
        // its old target is gone. The preferences window is left alive, so its pointer stays valid
        // and its switches can be compared across the start.
        const auto start = [this] {
            delete MainWindow::existing();
            SettingsWindow::destroyInstance();
            main_ = MainWindow::instance();
        };
        QFile::remove(path);
        start();
        // The frame of a start without any file, the measure for the start with an unusable one.
        const QRect designed = frameOf(main_);
        PrefWindow* prefs = PrefWindow::instance();
        // One switch on and one off, so that neither clearing nor setting them all would go
        // unnoticed.
        prefs->PrefOpenInFinder->setChecked(true);
        prefs->PrefMovetotrash->setChecked(false);
        QVERIFY(testfiles::makeUnusable(path, kind));
        start();
        QVERIFY(main_);
        QCOMPARE(frameOf(main_), designed);
        QVERIFY(prefs->PrefOpenInFinder->isChecked());
        QVERIFY(!prefs->PrefMovetotrash->isChecked());

        QVERIFY(GlobalFunctions::Preferences_Save());
        // Made after the save, because QFileInfo keeps what it has read.
        const QFileInfo written(path);
        // isFile() is also true for a link that leads to a file, so the link is ruled out
        // separately.
        QVERIFY(written.isFile() && !written.isSymLink());
        QVERIFY(readAll(path).startsWith("<?xml version="));
        QVERIFY(testfiles::devZeroIntact());
        // The file can be read again, where the unusable one counted as missing.
        QVERIFY(batch::readPreferenceFile());
    }

    void unwritableFileIsSwallowed() {
        // A folder in the file's place: the write fails, nothing is shown, the program goes on.
        Messages messages;
        // mkpath can't create a folder where a file of that name exists.
        QFile::remove(batch::preferenceFilePath());
        QVERIFY(QDir().mkpath(batch::preferenceFilePath()));
        // The failure shows in the return value only; the caller has to look at it to learn of it.
        QVERIFY(!GlobalFunctions::Preferences_Save());
        QVERIFY(messages.shown.isEmpty());
        // Clears the path again, as a folder there would make later saves fail.
        QVERIFY(QDir(batch::preferenceFilePath()).removeRecursively());
    }
};

// Written out instead of using QTEST_MAIN, so that the screens are set up before the QApplication
// and, being destroyed in reverse order, outlast it.
int main(int argc, char** argv) {
    // The restored frames fit on it.
    const testscreens::Screens screens(testscreens::kDesktop);
    QApplication app(argc, argv);
    TestPrefWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_prefwindow.moc"
