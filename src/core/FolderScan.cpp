#include "core/FolderScan.h"

#include "imaging/ImageSource.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

namespace {

// Folder names that mark applications, plug-ins and packages.
const QStringList kBundleSuffixes = {
    QStringLiteral("app"),           QStringLiteral("bundle"),   QStringLiteral("framework"),
    QStringLiteral("plugin"),        QStringLiteral("kext"),     QStringLiteral("appex"),
    QStringLiteral("xpc"),           QStringLiteral("prefpane"), QStringLiteral("qlgenerator"),
    QStringLiteral("mdimporter"),    QStringLiteral("saver"),    QStringLiteral("component"),
    QStringLiteral("photoslibrary"), QStringLiteral("rtfd"),
};

bool cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load();
}

// The files a folder gives, in the order they are visited; nothing is read from them yet.
void walkFolder(const QString& folder, QStringList& files, const std::atomic<bool>* cancel) {
    if (!QFileInfo::exists(folder)) return;
    QStringList work{folder};
    while (!work.isEmpty()) {
        if (cancelled(cancel)) return;
        const QString entry = work.takeLast(); // the entry pushed last is visited first
        const QFileInfo info(entry);
        if (!info.isDir()) {
            files << entry;
            continue;
        }
        const QFileInfoList entries = QDir(entry).entryInfoList(
            QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& e : entries) {
            // A link is never followed, so a loop of links cannot send the scan round, but the
            // entries after it are still the folder's own.
            if (e.isSymLink()) continue;
            work << e.filePath();
        }
    }
}

// The pictures among files, in their order. The picture test opens every file, so files are
// tested side by side, a chunk at a time; each chunk's pictures go to batch.
QStringList keepPictures(const QStringList& files, const std::atomic<bool>* cancel,
                         const std::function<void(const QStringList&)>& batch) {
    static QThreadPool pool; // its own threads: the scan itself may run on the global pool
    QStringList pictures;
    for (qsizetype at = 0; at < files.size() && !cancelled(cancel); at += kScanBatchSize) {
        const QStringList chunk = files.mid(at, kScanBatchSize);
        const QList<bool> isPicture = QtConcurrent::blockingMapped<QList<bool>>(
            &pool, chunk, [](const QString& f) { return imaging::isPictureFile(f); });
        QStringList found;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            if (isPicture[i]) found << chunk[i];
        pictures += found;
        if (batch && !found.isEmpty()) batch(found);
    }
    return pictures;
}

} // namespace

bool isBundle(const QString& path) {
    const QFileInfo info(path);
    if (!info.isDir()) return false;
    return kBundleSuffixes.contains(info.suffix(), Qt::CaseInsensitive) ||
           QFileInfo::exists(path + QStringLiteral("/Contents/Info.plist"));
}

bool dropAcceptable(const QVector<DroppedItem>& items) {
    return !items.isEmpty() && items.first().hasFile() && !isBundle(items.first().path);
}

QStringList collectDropped(const QVector<DroppedItem>& items, const std::atomic<bool>* cancel,
                           const std::function<void(const QStringList&)>& batch) {
    QStringList files;
    for (const DroppedItem& item : items) {
        if (!item.hasFile() || cancelled(cancel)) break;
        const QFileInfo info(item.path);
        if (info.isDir())
            walkFolder(item.path, files, cancel);
        else if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
            files << item.path;
    }
    return keepPictures(files, cancel, batch);
}
