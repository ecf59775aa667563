/*
 * Holds the updater's settings for the running program and answers what it may fetch, open,
 * replace and start. The settings are built on the first call of environment() and handed out by
 * reference, so a change made there shows in later answers about the name, the bundle and
 * installing in place. The loopback switch and the relaunch hook are separate state for the whole
 * process.
 */
#include "updater/UpdaterEnvironment.h"

#include "updater/AppCast.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>

#ifndef VANTRELL_APPCAST_URL
#define VANTRELL_APPCAST_URL "https://www.dravelle.com/Vantrell.appcast"
#endif

namespace updater {

namespace {

bool gAllowPlainLoopback = false;
RelaunchHook gRelaunchHook;

Environment makeEnvironment() {
    Environment e;
    e.executableFile = QCoreApplication::applicationFilePath();
#ifdef VANTRELL_VERSION
    const Version v = parseVersion(QStringLiteral(VANTRELL_VERSION));
#else
    // Without the macro, the application's version must be set before the first environment()
    // call, since the result is kept.
    const Version v = parseVersion(QCoreApplication::applicationVersion());
#endif
    e.majorVersion = v.major;
    e.minorVersion = v.minor;
    e.bugVersion = v.bug;
    e.appCastURL = QStringLiteral(VANTRELL_APPCAST_URL);
    return e;
}

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    // QHostAddress parses numeric addresses only and looks nothing up, so any other host name
    // gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

Environment& environment() {
    static Environment e = makeEnvironment();
    return e;
}

QString applicationName() {
    return updater::applicationName(environment().executableFile);
}

QString runningBundle() {
    return QFileInfo(environment().executableFile).absolutePath();
}

QString helperScript(const QString& bundle) {
    return bundle + QStringLiteral("/Resources/SparkPlugHelper.sh");
}

// For the executable "/opt/App/run" the bundle is "/opt/App". Its parent "/opt" must be writable
// too, because swapping a folder changes entries in its parent.
bool canInstallInPlace() {
    const QString bundle = runningBundle();
    const QFileInfo folder(bundle);
    return folder.isDir() && !folder.isSymLink() && folder.isWritable() &&
           QFileInfo(helperScript(bundle)).isFile() && QFileInfo(folder.absolutePath()).isWritable();
}

bool isFetchAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    return gAllowPlainLoopback && scheme == QLatin1String("http") && isLoopback(url.host());
}

bool isOpenAllowed(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void setAllowPlainLoopback(bool allow) {
    gAllowPlainLoopback = allow;
}

void relaunch(const QString& program, const QStringList& arguments) {
    if (gRelaunchHook) {
        gRelaunchHook(program, arguments);
        return;
    }
    QProcess::startDetached(program, arguments, QDir::homePath());
}

// Returns the previous hook so the caller can put it back; an empty hook makes relaunch start real
// processes again.
RelaunchHook setRelaunchHook(RelaunchHook hook) {
    return std::exchange(gRelaunchHook, std::move(hook));
}

} // namespace updater
