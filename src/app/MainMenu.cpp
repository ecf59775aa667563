/*
 * Builds the menu bar and carries out its commands. Each item gets an object name, and that name
 * is the key for everything after: item() finds actions by it, bindToApp() passes it to the
 * application object's handlers, and runEditCommand() compares it to choose an editing call. The
 * edit commands look up the focused widget when triggered, so the menu keeps no reference to any
 * control.
 */
#include "app/MainMenu.h"

#include "app/MainWindow.h"
#include "app/Vantrell.h"
#include "core/Translations.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <type_traits>

MainMenu::MainMenu(QWidget* parent) : QMenuBar(parent) {
    setObjectName(QStringLiteral("MainMenu"));
    Untitled0();
    Untitled1();
    Untitled2();
}

QMenu* MainMenu::addNamedMenu(const QString& name, const QString& text) {
    QMenu* menu = addMenu(text);
    menu->setObjectName(name);
    // item() compares the names of actions, and in the bar a menu appears only as its action, so
    // the action needs the name as well as the menu.
    menu->menuAction()->setObjectName(name);
    return menu;
}

QAction* MainMenu::addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut,
                           QAction::MenuRole role) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    // Set even when it is NoRole: Qt's default role guesses from the text and may move an item to
    // the application menu on macOS.
    a->setMenuRole(role);
    if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
    // One menu bar serves every window of the program, so its shortcuts work in the settings
    // window and the panels too (a modal dialog still blocks them).
    a->setShortcutContext(Qt::ApplicationShortcut);
    return a;
}

namespace {
// Items served by the application object run the handler bound to their name.
void bindToApp(QAction* a) {
    // The name is copied now, so the item must be named before it is bound, as addItem() does. The
    // application object is looked up at each trigger and may be null.
    QObject::connect(a, &QAction::triggered, a, [name = a->objectName()] {
        if (Vantrell* app = App()) app->runMenuHandler(name);
    });
}
} // namespace

void MainMenu::Untitled0() {
    // The application menu's items live in File, in the order a desktop user expects:
    // About and the update check, the preferences, and Quit last.
    QMenu* file = addNamedMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    bindToApp(addItem(file, QStringLiteral("About"), Translations::_About(), {}, QAction::AboutRole));
    bindToApp(addItem(file, QStringLiteral("FileCheckUpDate"), Translations::_CheckUpDate(), {},
                      QAction::ApplicationSpecificRole));
    file->addSeparator();
    bindToApp(addItem(file, QStringLiteral("Preferences"), Translations::_Preferences(),
                      QStringLiteral("Ctrl+,"), QAction::PreferencesRole));
    file->addSeparator();
    QAction* quit = addItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"),
                            QStringLiteral("Ctrl+Q"), QAction::QuitRole);
    connect(quit, &QAction::triggered, this, [] {
        if (MainWindow* w = MainWindow::existing()) w->close();
    });
}

void MainMenu::Untitled1() {
    QMenu* edit = addNamedMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    // The object name doubles as the command, so a name changed here must be changed in
    // runEditCommand() too, or the item does nothing.
    const auto editItem = [&](const char* name, const char* text, const char* shortcut) {
        QAction* a = addItem(edit, QString::fromLatin1(name), QString::fromLatin1(text),
                             QString::fromLatin1(shortcut));
        connect(a, &QAction::triggered, a, [n = a->objectName()] { runEditCommand(n); });
    };
    editItem("EditUndo", "&Undo", "Ctrl+Z");
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledSeparator"));
    editItem("EditCut", "Cu&t", "Ctrl+X");
    editItem("EditCopy", "&Copy", "Ctrl+C");
    editItem("EditPaste", "&Paste", "Ctrl+V");
    editItem("EditClear", "&Delete", "");
    edit->addSeparator()->setObjectName(QStringLiteral("UntitledItem1"));
    editItem("EditSelectAll", "Select &All", "Ctrl+A");
}

void MainMenu::Untitled2() {
    QMenu* help = addNamedMenu(QStringLiteral("HelpMenu"), QStringLiteral("Help"));
    bindToApp(addItem(help, QStringLiteral("HelpVisitDravellewebsite"),
                      QStringLiteral("Visit Dravelle website"), {}));
}

// Looks at the bar's menus and their direct items, not at submenus. Named separators can be found
// as well, and the first match wins.
QAction* MainMenu::item(const QString& name) const {
    for (QAction* top : actions()) {
        if (top->objectName() == name) return top;
        if (QMenu* m = top->menu())
            for (QAction* a : m->actions())
                if (a->objectName() == name) return a;
    }
    return nullptr;
}

void MainMenu::runEditCommand(const QString& itemName) {
    QWidget* w = QApplication::focusWidget();
    if (!w) return;
    // A spin box or date field edits through its line edit.
    if (qobject_cast<QAbstractSpinBox*>(w))
        if (auto* inner = w->findChild<QLineEdit*>()) w = inner;
    // The three editor classes share these method names but no common base that declares them, so
    // the generic lambda is compiled once for each type.
    const auto edit = [&](auto* t) {
        if (itemName == QLatin1String("EditUndo"))
            t->undo();
        else if (itemName == QLatin1String("EditCut"))
            t->cut();
        else if (itemName == QLatin1String("EditCopy"))
            t->copy();
        else if (itemName == QLatin1String("EditPaste"))
            t->paste();
        else if (itemName == QLatin1String("EditSelectAll"))
            t->selectAll();
        else if (itemName == QLatin1String("EditClear")) {
            // Chosen at compile time, as neither branch compiles for the other classes. Without a
            // selection, del() removes the character right of the cursor, while
            // removeSelectedText() changes nothing. textCursor() returns a copy, but editing
            // through it changes the document.
            if constexpr (std::is_same_v<decltype(t), QLineEdit*>)
                t->del();
            else
                t->textCursor().removeSelectedText();
        }
    };
    if (auto* line = qobject_cast<QLineEdit*>(w)) return edit(line);
    if (auto* te = qobject_cast<QTextEdit*>(w)) return edit(te);
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) return edit(pe);
    // For a list or table only Select All has a meaning here; the other commands are ignored.
    if (auto* view = qobject_cast<QAbstractItemView*>(w))
        if (itemName == QLatin1String("EditSelectAll")) view->selectAll();
}
