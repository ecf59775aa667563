/*
 * Asks the desktop's file manager over the session bus to show a file, and opens the folder that
 * holds it when the request cannot be sent or comes back as an error. Both ways go through one
 * replaceable set of hooks, which the fallback looks up again when it runs, so a late failure uses
 * whatever is installed by then.
 */
#include "platform/Reveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

namespace platform {

namespace {

void showItemsOverDBus(const QList<QUrl>& items, std::function<void()> failed) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The watcher below needs the application object as its parent; without it or a bus, failed()
    // runs before this function returns.
    if (!bus.isConnected() || !QCoreApplication::instance()) {
        failed();
        return;
    }
    QStringList uris;
    for (const QUrl& u : items)
        uris << u.toString(QUrl::FullyEncoded);
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous: starting the file manager by D-Bus activation can take a while, and the
    // GUI must not freeze meanwhile.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [failed = std::move(failed)](QDBusPendingCallWatcher* w) {
                         if (w->isError()) failed();
                         // Deferred, because the watcher is still emitting the signal that runs
                         // this lambda.
                         w->deleteLater();
                     });
}

} // namespace

RevealHooks defaultRevealHooks() {
    RevealHooks hooks;
    hooks.showItems = showItemsOverDBus;
    hooks.openFolder = [](const QUrl& folder) { return QDesktopServices::openUrl(folder); };
    return hooks;
}

RevealHooks& revealHooks() {
    static RevealHooks hooks = defaultRevealHooks();
    return hooks;
}

void revealInFileManager(const FileRef& file) {
    if (file.isNull() || !file.exists()) return;
    const QUrl folder = QUrl::fromLocalFile(file.parent().posixPath());
    // The folder is captured by value, since the reply can arrive after this function has
    // returned.
    revealHooks().showItems({QUrl::fromLocalFile(file.posixPath())}, [folder] {
        if (revealHooks().openFolder) revealHooks().openFolder(folder);
    });
}

} // namespace platform
