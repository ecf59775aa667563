#pragma once
// What the updater takes from the running program and the build, and the seams tests replace.
// GUI thread only.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace updater {

struct Environment {
    // The running program file. Its folder is the install when it holds a "Resources" folder.
    QString executableFile;
    // The running version.
    int majorVersion = 0;
    int minorVersion = 0;
    int bugVersion = 0;
    // The feed's address (a build setting).
    QString appCastURL;
};

// Filled on first use from the application (its file and version) and the build; tests change it.
Environment& environment();

// The program's name as the updater uses it (feed block, preference file, window title).
QString applicationName();
// The install: the running program's folder.
QString runningBundle();
// The replacement helper inside the install's Resources folder.
QString helperScript(const QString& bundle);
// True when the running program is a folder install whose folder the user may replace: the
// program's folder holds Resources with the helper, and it and its parent are writable.
bool canInstallInPlace();

// Addresses the updater fetches: https, or plain http to a loopback address while
// setAllowPlainLoopback(true) (tests). Addresses it opens in the browser: http or https.
bool isFetchAllowed(const QUrl& url);
bool isOpenAllowed(const QString& url);
void setAllowPlainLoopback(bool allow);

// Starts the new version after the old one has agreed to quit. Tests record it instead.
using RelaunchHook = std::function<void(const QString& program, const QStringList& arguments)>;
void relaunch(const QString& program, const QStringList& arguments);
RelaunchHook setRelaunchHook(RelaunchHook hook);

} // namespace updater
