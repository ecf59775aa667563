#pragma once
// A drop of files and folders on a window as the system delivers one: the drag enters the
// window and is dropped where it entered, so the drop goes to the widget that took the entry.
// For the tests, the browser benchmark and the picture tool.

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace droptest {

// A drag's data for local paths; the caller owns it.
inline QMimeData* filesMime(const QStringList& paths) {
    auto* mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    mime->setUrls(urls);
    return mime;
}

// Whether the window took the drop; false also when it refused the drag's entry.
inline bool sendDrop(QWidget* window, const QMimeData* mime, QPoint at = QPoint(200, 200)) {
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
}

} // namespace droptest
