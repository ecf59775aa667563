#include "app/Vantrell.h"

#include "app/AboutWindow.h"
#include "app/OSVersion.h"
#include "app/ShellLinks.h"
#include "core/GlobalProperties.h"
#include "platform/MessageBox.h"

#include <exception>

namespace {

// A message box runs an event loop of its own; an exception raised while it is shown (a paint
// that keeps failing) is logged instead, so boxes never pile up.
bool gReportingException = false;

void reportException(const QString& what) {
    if (gReportingException) {
        qWarning("Vantrell: %s", qPrintable(what));
        return;
    }
    gReportingException = true;
    platform::MsgBox(
        QStringLiteral("An error stopped the last action before it was finished:\n\n%1").arg(what));
    gReportingException = false;
}

} // namespace

Vantrell::Vantrell(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Vantrell"));
    // No display name is set: Qt would add it to every window's title ("Preview — Vantrell"),
    // which the window manager then cuts on a narrow window. applicationDisplayName() still gives
    // the application's name.
    setDesktopFileName(QStringLiteral("com.korvane.vantrell"));
#ifdef VANTRELL_VERSION
    setApplicationVersion(QStringLiteral(VANTRELL_VERSION));
#endif
    // Only the main window's close ends the program, so its rules always apply.
    setQuitOnLastWindowClosed(false);
    AppHooks::resetQuitting();
}

Vantrell::~Vantrell() = default;

bool Vantrell::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        reportException(QStringLiteral("An unknown error."));
    }
    return false;
}

bool Vantrell::Event_Open(const OSVersion::Provider& version) {
    const OSVersion::Decision d = OSVersion::gate(version);
    if (d.refuse) platform::MsgBox(OSVersion::tooOldMessage());
    // The flags are only ever set here, never cleared.
    if (d.setLion) GlobalProperties::IsOSLion = true;
    if (d.setMavericks) GlobalProperties::IsOSMavericks = true;
    if (d.refuse) {
        AppHooks::Quit(0);
        return false;
    }
    AppHooks::CheckUpdate(false);
    return true;
}

bool Vantrell::_Preferences_Action() {
    if (GlobalProperties::isConverting) return false;
    ShellLinks::showPreferences();
    return true;
}

bool Vantrell::_About_Action() {
    AboutWindow::instance()->showAndRaise();
    return false;
}

bool Vantrell::_FileCheckUpDate_Action() {
    AppHooks::CheckUpdate(true);
    return true;
}

bool Vantrell::_HelpVisitDravellewebsite_Action() {
    AppHooks::ShowURL(QString::fromLatin1(AppHooks::kMakerHomePage));
    return true;
}

void Vantrell::AddMenuHandler(const QString& itemName, std::function<bool()> handler) {
    menuHandlers_.insert(itemName, std::move(handler));
}

bool Vantrell::runMenuHandler(const QString& itemName) {
    const auto it = menuHandlers_.constFind(itemName);
    if (it == menuHandlers_.constEnd() || !*it) return false;
    return (*it)();
}

Vantrell* App() {
    return qobject_cast<Vantrell*>(QCoreApplication::instance());
}
