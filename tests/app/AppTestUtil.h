#pragma once
// Helpers for the shell tests: a test main with the real application object, a main window
// built afresh per test, recorded message boxes and quit requests.

#include "TestScreens.h"
#include "app/MainWindow.h"
#include "app/NSToolbarMain.h"
#include "app/StartUp.h"
#include "app/Vantrell.h"
#include "batch/PreferenceFile.h"
#include "core/FileTypes1.h"
#include "core/GlobalProperties.h"
#include "platform/MessageBox.h"
#include "preview/PreviewScheduler.h"
#include "preview/PreviewWindow.h"
#include "settings/SettingsWindow.h"
#include "settings/Canvas.h"
#include "settings/TabBar.h"

#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

namespace apptest {

inline QList<int>& quitCodes() {
    static QList<int> codes;
    return codes;
}

// Records message boxes for as long as it lives.
struct Messages {
    QStringList texts;
    platform::MessageBoxHook previous;
    Messages() {
        previous = platform::setMessageBoxHook([this](const QString& t) { texts << t; });
    }
    ~Messages() { platform::setMessageBoxHook(previous); }
};

// No batch, no window, no kept toolbar arrangement or preferences, then a new main window.
inline MainWindow* freshWindow() {
    GlobalProperties::isConverting = false;
    GlobalProperties::cancelProcess = false;
    delete MainWindow::existing();
    SettingsWindow::destroyInstance();
    QFile::remove(NSToolbarMain::configurationFile());
    QFile::remove(batch::preferenceFilePath()); // closing a window writes them
    quitCodes().clear();
    return MainWindow::instance();
}

// A click on a tab of the settings window's tab bars, as the user makes it.
inline void clickTab(TabBar* tabs, int n) {
    QTest::mouseClick(tabs->tabCanvas(n), Qt::LeftButton, {}, QPoint(30, 20));
}

// Types text over what the field holds, as the user does: everything selected, then the keys.
inline void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

// The preview has shown the newest settings and renders nothing more.
inline bool previewSettled(PreviewWindow* p) {
    return !p->scheduler().busy() && p->lastPicture().generation == p->scheduler().requestCount();
}

// Runs TestClass with the application object, its menu handlers, and quit requests recorded
// instead of ending the test; the program's windows go before the application.
template <class TestClass>
int runAppTest(int argc, char** argv) {
    FileTypes1::_Initialize();
    Vantrell app(argc, argv);
    StartUp::_ApplicationAddMenuHandlers();
    AppHooks::setQuitHook([](int code) { quitCodes() << code; });
    TestClass t;
    const int rc = QTest::qExec(&t, argc, argv);
    delete MainWindow::existing();
    SettingsWindow::destroyInstance();
    return rc;
}

} // namespace apptest

// A test main that runs TestClass through apptest::runAppTest; _ON runs it on the given screens
// (TestScreens.h).
#define VANTRELL_APP_TEST_MAIN(TestClass) VANTRELL_APP_TEST_MAIN_ON(TestClass, nullptr)
#define VANTRELL_APP_TEST_MAIN_ON(TestClass, screens)                                                        \
    int main(int argc, char** argv) {                                                                        \
        const testscreens::Screens onScreens(screens);                                                       \
        return apptest::runAppTest<TestClass>(argc, argv);                                                   \
    }
