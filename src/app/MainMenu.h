#pragma once
// The menu bar: File (About, Check For Updates..., Preferences, Quit), Edit and Help. Every menu
// and item is a QAction named like the item; items served by the application object run its
// handler bound to that name. Quit closes the main window, so its closing rules apply. The Edit
// items do the standard editing of the focused control. GUI thread only.

#include <QMenuBar>

class QAction;

class MainMenu : public QMenuBar {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* parent = nullptr);

    // The menu or item of this name anywhere in the bar (menus by their menuAction()), or null.
    QAction* item(const QString& name) const;

    // Builders of the three menus, run in this order by the constructor.
    void Untitled0();
    void Untitled1();
    void Untitled2();

    // Runs the standard editing command named by an Edit item on the focused control.
    static void runEditCommand(const QString& itemName);

private:
    QMenu* addNamedMenu(const QString& name, const QString& text);
    QAction* addItem(QMenu* menu, const QString& name, const QString& text, const QString& shortcut,
                     QAction::MenuRole role = QAction::NoRole);
};
