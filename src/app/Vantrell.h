#pragma once
// The application object: the event loop, the menu handlers bound by item name, and the
// application-wide catch of exceptions that escape an event handler (the user is told, the
// program goes on). One per process; App() reaches it. GUI thread only.

#include "app/OSVersion.h"
#include "core/AppHooks.h"

#include <QApplication>
#include <QHash>
#include <QString>

#include <functional>

class Vantrell : public QApplication {
    Q_OBJECT
public:
    Vantrell(int& argc, char** argv);
    ~Vantrell() override;

    // Hands every event on; an exception that escapes the receiver's handler ends that handler
    // only: the user is told in a message box and the event counts as not handled.
    bool notify(QObject* receiver, QEvent* event) override;

    // The Open event: the system version gate, the two system flags, the silent update check.
    // Returns false when the program must not go on (the user has been told). The provider
    // answers the system-version query; start-up passes the host's.
    bool Event_Open(const OSVersion::Provider& version = OSVersion::hostProvider());

    // Menu handlers: each returns true when it handled the command.
    bool _Preferences_Action();
    bool _About_Action();
    bool _FileCheckUpDate_Action();
    bool _HelpVisitDravellewebsite_Action();

    // Binds a menu item's name to a handler; a later binding of the same name replaces it.
    void AddMenuHandler(const QString& itemName, std::function<bool()> handler);
    // Runs the handler bound to the item's name; false when none is bound or it declined.
    bool runMenuHandler(const QString& itemName);

private:
    QHash<QString, std::function<bool()>> menuHandlers_;
};

// The application object, or null when the QApplication in use is not a Vantrell (tests).
Vantrell* App();
