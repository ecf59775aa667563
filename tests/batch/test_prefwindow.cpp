// The preferences window and the preference routines with a main window's frame.
#include "BatchTestUtil.h"
#include "TestScreens.h"
#include "app/MainWindow.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/PreferenceFile.h"
#include "batch/SettingsText.h"
#include "core/GlobalProperties.h"

#include <QCheckBox>
#include <QLabel>
#include <QtTest>

using namespace batchtest;

namespace {
QRect frameOf(MainWindow* w) {
    return QRect(w->Left(), w->Top(), w->Width(), w->Height());
}
void setFrame(MainWindow* w, const QRect& r) {
    w->setHeight(r.height());
    w->setWidth(r.width());
    w->setTop(r.top());
    w->setLeft(r.left());
}
} // namespace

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
    void init() { setFrame(main_, QRect(40, 60, 846, 472)); }

    void missingFileChangesNothing() {
        QFile::remove(batch::preferenceFilePath());
        QVERIFY(GlobalFunctions::Preferences_Load());
        QCOMPARE(frameOf(main_), QRect(40, 60, 846, 472));
        QVERIFY(!PrefWindow::exists());
    }

    void windowLayout() {
        PrefWindow* w = PrefWindow::instance();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->size(), QSize(487, 174));
        QCOMPARE(w->windowTitle(), QString("Preferences"));
        QCOMPARE(w->Label2->text(), QString("When Finished"));
        QCOMPARE(w->Label2->geometry(), QRect(0, 17, 144, 26));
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
        setFrame(main_, QRect(100, 22, 846, 472));
        w->PrefOpenInFinder->setChecked(true);
        w->PrefKeepOriginalData->setChecked(true);
        QVERIFY(GlobalFunctions::Preferences_Save());
        QCOMPARE(readAll(batch::preferenceFilePath()), readAll(dataFile("prefs_472x846_at_22_100.plist")));

        w->PrefOpenInFinder->setChecked(false);
        w->PrefKeepOriginalData->setChecked(false);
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
        w->PrefKeepOriginalData->setChecked(false);
        QTest::mouseClick(w->PrefKeepOriginalData, Qt::LeftButton, {}, QPoint(5, 9));
        QVERIFY(GlobalProperties::PrefKeepOriginalData);
        QTest::mouseClick(w->PrefKeepOriginalData, Qt::LeftButton, {}, QPoint(5, 9));
        QVERIFY(!GlobalProperties::PrefKeepOriginalData);
    }

    void closingOnlyHidesAndKeepsTheSwitches() {
        PrefWindow* w = PrefWindow::instance();
        w->showWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->PrefMovetotrash->setChecked(true);
        w->close();
        QVERIFY(!w->isVisible());
        QCOMPARE(PrefWindow::instance(), w);
        w->showWindow();
        QVERIFY(w->isVisible());
        QVERIFY(w->PrefMovetotrash->isChecked());
        w->close();
    }

    void unwritableFileIsSwallowed() {
        // A folder in the file's place: the write fails, nothing is shown, the program goes on.
        Messages messages;
        QFile::remove(batch::preferenceFilePath());
        QVERIFY(QDir().mkpath(batch::preferenceFilePath()));
        QVERIFY(!GlobalFunctions::Preferences_Save());
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(QDir(batch::preferenceFilePath()).removeRecursively());
    }
};

int main(int argc, char** argv) {
    // The restored frames fit on it.
    const testscreens::Screens screens(testscreens::kDesktop);
    QApplication app(argc, argv);
    TestPrefWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_prefwindow.moc"
