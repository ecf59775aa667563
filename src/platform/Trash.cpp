/*
 * Moves a file or folder to the trash through Qt, then checks where it landed before reporting
 * success. The order matters: the home trash folders are made first, Qt moves the item, and its
 * new path is tested for the trash layout and the info record. An item found elsewhere is renamed
 * back when its old path is free.
 */
#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

namespace {

// Returns false in every case, so an error exit can set the optional reason and return in one
// statement.
bool fail(QString* reason, const QString& text) {
    if (reason) *reason = text;
    return false;
}

// Compares the cleaned text first, which also works for paths that do not exist, then the paths
// with links resolved. A missing path resolves to an empty string, so two missing paths never
// match by that second test.
bool samePath(const QString& a, const QString& b) {
    if (QDir::cleanPath(a) == QDir::cleanPath(b)) return true;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// True when path is <trash>/files/<name> of the home trash or of a volume trash
// (<top>/.Trash/<uid> or <top>/.Trash-<uid>) and its .trashinfo exists.
bool isInTrash(const QString& path, const QString& homeTrash) {
    const QFileInfo item(path);
    const QDir filesDir = item.dir();
    if (filesDir.dirName() != QLatin1String("files")) return false;
    // Goes up two levels: for /data/Trash/files/a.txt this gives /data/Trash, and the record
    // looked for is /data/Trash/info/a.txt.trashinfo.
    const QString trash = QFileInfo(filesDir.absolutePath()).absolutePath();
    const QString uid = QString::number(::getuid());
    const QFileInfo trashInfo(trash);
    const bool known = samePath(trash, homeTrash) || trashInfo.fileName() == QLatin1String(".Trash-") + uid ||
                       (trashInfo.fileName() == uid &&
                        QFileInfo(trashInfo.absolutePath()).fileName() == QLatin1String(".Trash"));
    if (!known) return false;
    return QFileInfo::exists(trash + QStringLiteral("/info/") + item.fileName() +
                             QStringLiteral(".trashinfo"));
}

} // namespace

bool moveToTrash(const FileRef& item, QString* reason, FileRef* inTrash) {
    if (inTrash) *inTrash = FileRef();
    if (item.isNull()) return fail(reason, QStringLiteral("No file was given."));
    const QString path = item.posixPath();
    const QFileInfo info(path);
    // exists() follows links, so a link whose target is gone needs the second test to be accepted
    // as an item.
    if (!info.exists() && !info.isSymLink())
        return fail(reason, QStringLiteral("\"%1\" does not exist.").arg(path));

    // Qt falls back to the current folder when the data folder is missing, so the home trash must
    // exist before the call.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) return fail(reason, QStringLiteral("The user's data folder is unknown."));
    const QString homeTrash = data + QStringLiteral("/Trash");
    QDir dir;
    if (!dir.mkpath(homeTrash + QStringLiteral("/files")) || !dir.mkpath(homeTrash + QStringLiteral("/info")))
        return fail(reason, QStringLiteral("The trash folder \"%1\" cannot be created.").arg(homeTrash));

    QString newPath;
    if (!QFile::moveToTrash(path, &newPath))
        return fail(reason, QStringLiteral("\"%1\" could not be moved to the trash.").arg(path));

    if (newPath.isEmpty() || !isInTrash(newPath, homeTrash)) {
        // Put it back rather than leave it somewhere the user would not look.
        const bool misplaced = !newPath.isEmpty() && !samePath(newPath, path) &&
                               (QFileInfo::exists(newPath) || QFileInfo(newPath).isSymLink());
        // The rename is tried only while nothing exists at the old path, so a newer item there is
        // left alone.
        if (misplaced && !QFileInfo::exists(path) && !QDir().rename(newPath, path))
            return fail(reason, QStringLiteral("\"%1\" went to \"%2\" instead of the trash and could not be "
                                               "moved back.")
                                    .arg(path, newPath));
        return fail(reason, QStringLiteral("\"%1\" could not be moved to the trash.").arg(path));
    }
    if (inTrash) *inTrash = FileRef(newPath);
    if (reason) reason->clear();
    return true;
}

} // namespace platform
