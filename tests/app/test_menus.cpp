// The menu bar: its tree, texts and shortcuts; the handlers served by the application object;
// Quit through the main window's close; the About panel; editing on the focused field.
#include "AppTestUtil.h"

#include "app/AboutWindow.h"
#include "app/MainMenu.h"
#include "batch/PrefWindow.h"
#include "widgets/HUDTextField.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

// Drives the main window's menu through its actions, looked up by object name, and checks what
// each handler leaves behind: windows shown, hooks called, quit codes recorded, text changed in a
// field. Before each test init asks for a fresh window, so bar() looks the menu bar up anew
// instead of keeping a pointer. The conversion flag and the hooks are program-wide, so the tests
// that change them also put them back.
class TestMenus : public QObject {
    Q_OBJECT
    MainMenu* bar() { return qobject_cast<MainMenu*>(MainWindow::instance()->menuBar()); }

private Q_SLOTS:
    void init() { apptest::freshWindow(); }

    void tree() {
        QVERIFY(bar());
        QStringList menus;
        QMap<QString, QStringList> items;
        for (QAction* top : bar()->actions()) {
            menus << top->objectName() + "=" + top->text();
            // A separator is noted as "-", so one list comparison checks order and grouping
            // together.
            for (QAction* a : top->menu()->actions())
                items[top->objectName()] << (a->isSeparator() ? QString("-") : a->objectName());
        }
        QCOMPARE(menus, (QStringList{"FileMenu=&File", "EditMenu=&Edit", "HelpMenu=Help"}));
        QCOMPARE(items["FileMenu"],
                 (QStringList{"About", "FileCheckUpDate", "-", "Preferences", "-", "FileQuit"}));
        QCOMPARE(items["EditMenu"], (QStringList{"EditUndo", "-", "EditCut", "EditCopy", "EditPaste",
                                                 "EditClear", "-", "EditSelectAll"}));
        QCOMPARE(items["HelpMenu"], QStringList{"HelpVisitDravellewebsite"});
        // Separators carry object names too and are found through item() like commands.
        QVERIFY(bar()->item("UntitledSeparator")->isSeparator());
        QVERIFY(bar()->item("UntitledItem1")->isSeparator());
    }

    // The name column is the action's object name, while the row label only serves the test
    // output. An empty QKeySequence is an expectation as well: the row fails if that item gains a
    // shortcut.
    void items_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("About") << "About"
                               << "About Vantrell" << QKeySequence();
        QTest::newRow("Check") << "FileCheckUpDate"
                               << "Check For Updates..." << QKeySequence();
        QTest::newRow("Preferences") << "Preferences"
                                     << "Preferences" << QKeySequence(Qt::CTRL | Qt::Key_Comma);
        QTest::newRow("Quit") << "FileQuit"
                              << "&Quit" << QKeySequence(Qt::CTRL | Qt::Key_Q);
        QTest::newRow("Undo") << "EditUndo"
                              << "&Undo" << QKeySequence(Qt::CTRL | Qt::Key_Z);
        QTest::newRow("Cut") << "EditCut"
                             << "Cu&t" << QKeySequence(Qt::CTRL | Qt::Key_X);
        QTest::newRow("Copy") << "EditCopy"
                              << "&Copy" << QKeySequence(Qt::CTRL | Qt::Key_C);
        QTest::newRow("Paste") << "EditPaste"
                               << "&Paste" << QKeySequence(Qt::CTRL | Qt::Key_V);
        QTest::newRow("Delete") << "EditClear"
                                << "&Delete" << QKeySequence();
        QTest::newRow("Select All") << "EditSelectAll"
                                    << "Select &All" << QKeySequence(Qt::CTRL | Qt::Key_A);
        QTest::newRow("Help") << "HelpVisitDravellewebsite"
                              << "Visit Dravelle website" << QKeySequence();
    }
    void items() {
        QFETCH(QString, name);
        QAction* a = bar()->item(name);
        // Ends the row here when the lookup gives null, before the pointer is used.
        QVERIFY(a);
        QTEST(a->text(), "text");
        QTEST(a->shortcut(), "shortcut");
        QVERIFY(a->isEnabled() && a->isVisible());
    }

    // The refusal must hold both by handler name and by direct call. Clearing the flag is then
    // enough for the same direct call to succeed.
    void preferencesIsRefusedDuringABatch() {
        GlobalProperties::isConverting = true;
        QVERIFY(!App()->runMenuHandler("Preferences"));
        QVERIFY(!App()->_Preferences_Action());
        // exists() is asked first, so instance() is reached only for a window that is already
        // there.
        QVERIFY(!PrefWindow::exists() || !PrefWindow::instance()->isVisible());
        GlobalProperties::isConverting = false;
        QVERIFY(App()->_Preferences_Action());
        QVERIFY(PrefWindow::instance()->isVisible());
        PrefWindow* shown = PrefWindow::instance();
        // The menu item is a third way in; the same pointer afterwards shows that the open window
        // is reused.
        bar()->item("Preferences")->trigger();
        QCOMPARE(PrefWindow::instance(), shown);
        shown->hide();
    }

    void checkForUpdatesAndHelpUseTheirHooks() {
        QList<bool> checks;
        QStringList urls;
        // Each setter returns the hook it replaces, which is put back at the end. The lambdas hold
        // references to this function's locals, so they must not stay installed after it returns.
        const auto oldCheck = AppHooks::setCheckUpdateHook([&](bool i) { checks << i; });
        const auto oldUrl = AppHooks::setShowURLHook([&](const QString& u) { urls << u; });
        bar()->item("FileCheckUpDate")->trigger();
        bar()->item("FileCheckUpDate")->trigger();
        bar()->item("HelpVisitDravellewebsite")->trigger();
        // Both clicks arrive with true, the interactive form of the check; the Open event at
        // start-up passes false.
        QCOMPARE(checks, (QList<bool>{true, true}));
        QCOMPARE(urls, QStringList{AppHooks::kMakerHomePage});
        AppHooks::setCheckUpdateHook(oldCheck);
        AppHooks::setShowURLHook(oldUrl);
    }

    void aboutShowsOnePanel() {
        // Here false does not mean refused, as it does for Preferences: the panel is visible right
        // after the call.
        QVERIFY(!App()->runMenuHandler("About"));
        AboutWindow* about = AboutWindow::existing();
        QVERIFY(about && about->isVisible());
        QCOMPARE(about->nameLabel()->text(), QString("Vantrell"));
        QCOMPARE(about->creditsLabel()->text(), QString("Coded by Korvane"));
        QVERIFY(!about->iconLabel()->pixmap().isNull());
        bar()->item("About")->trigger();
        QCOMPARE(AboutWindow::instance(), about);
        about->hide();
    }

    // The same command is tried twice. During a batch the shortcut leaves the window open and
    // records no quit; with the flag cleared, the menu item closes it.
    void quitGoesThroughTheWindowsClose() {
        MainWindow* w = MainWindow::instance();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        GlobalProperties::isConverting = true;
        QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(w->isVisible());
        QVERIFY(apptest::quitCodes().isEmpty());
        GlobalProperties::isConverting = false;
        bar()->item("FileQuit")->trigger();
        QVERIFY(!w->isVisible());
        // Exactly one code in the list, so the refused attempt added nothing and the quit ran
        // once.
        QCOMPARE(apptest::quitCodes(), QList<int>{0});
    }

    void shortcutsWorkFromTheProgramsOtherWindows() {
        QWidget* settings = SettingsWindow::instance();
        settings->show();
        settings->activateWindow();
        // Qt matches a shortcut against the active window, so the key press has to wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(settings));
        QTest::keyClick(settings, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(apptest::quitCodes(), QList<int>{0});
        // existing() only looks, whereas instance() could create a new main window.
        QVERIFY(!MainWindow::existing()->isVisible());
    }

    // The steps build on each other: the cut needs the selection, the paste needs the cut text on
    // the clipboard, and the undo needs the paste. The menu is never told about the field; it has
    // to find it by focus.
    void editItemsWorkOnTheFocusedField() {
        MainWindow* w = MainWindow::instance();
        auto* field = new QLineEdit("keep this text", w->centralWidget());
        field->show();
        w->activateWindow();
        field->setFocus();
        // Focus arrives some time after the window is activated, so it is awaited.
        QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
        bar()->item("EditSelectAll")->trigger();
        QCOMPARE(field->selectedText(), QString("keep this text"));
        bar()->item("EditCut")->trigger();
        QCOMPARE(field->text(), QString());
        bar()->item("EditPaste")->trigger();
        QCOMPARE(field->text(), QString("keep this text"));
        bar()->item("EditUndo")->trigger();
        // Undo takes back the paste alone; had it reached past the cut, the text would be back.
        QCOMPARE(field->text(), QString());
        // The central widget owns the field; deleting it here also removes it from its parent.
        delete field;
    }

    // The menu's Paste into a HUD field meets the field's mask, as typing does.
    void editPasteMeetsTheMask() {
        MainWindow* w = MainWindow::instance();
        auto* field = new HUDTextField(w->centralWidget());
        field->setMask("######");
        field->show();
        w->activateWindow();
        field->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return field->hasFocus(); }));
        // The field is not cleared between rounds. "abc.12" is dropped whole, digits included;
        // "640" goes in; "0000" would make seven characters where the mask has six places, so 640
        // stays and is not filled up to 640000.
        for (const auto& [pasted, shown] :
             {std::pair<QString, QString>{"abc.12", ""}, {"640", "640"}, {"0000", "640"}}) {
            QGuiApplication::clipboard()->setText(pasted);
            bar()->item("EditPaste")->trigger();
            QCOMPARE(field->text(), shown);
        }
        delete field;
    }
};

VANTRELL_APP_TEST_MAIN(TestMenus)
#include "test_menus.moc"
