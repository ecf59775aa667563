/*
 * Reserves a name in the Trash for an item that is to be moved there. A name counts as free when
 * nothing lies under it in files and its record can be created in info. The claim ends with the
 * record on disk; moving the item is the caller's step, and a claim not used is given back through
 * releaseTrashPlace.
 */
#include "updater/TrashPlace.h"

#include "platform/Folders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace updater {

TrashPlace claimTrashPlace(const QString& wanted, const QString& originalPath) {
    const platform::FileRef trash = platform::SpecialFolder::Trash();
    if (trash.isNull() || wanted.isEmpty() || wanted.contains(QLatin1Char('/'))) return {};
    const QString files = trash.posixPath() + QStringLiteral("/files");
    const QString infos = trash.posixPath() + QStringLiteral("/info");
    if (!QDir().mkpath(files) || !QDir().mkpath(infos)) return {};

    QString stem = wanted;
    QString suffix;
    if (stem.endsWith(QLatin1String(".app"))) {
        stem.chop(4);
        suffix = QStringLiteral(".app");
    }
    const QByteArray record =
        "[Trash Info]\nPath=" + QUrl::toPercentEncoding(originalPath, "/") +
        "\nDeletionDate=" + QDateTime::currentDateTime().toString(Qt::ISODate).left(19).toLatin1() + "\n";
    for (int n = 1; n < 1000; ++n) {
        // The number goes before the suffix: "Foo.app", then "Foo 2.app", up to "Foo 999.app".
        const QString name = n == 1 ? wanted : QStringLiteral("%1 %2%3").arg(stem).arg(n).arg(suffix);
        TrashPlace place{files + QLatin1Char('/') + name,
                         infos + QLatin1Char('/') + name + QStringLiteral(".trashinfo")};
        // exists() follows links and is false for a dangling one, so links are tested separately.
        if (QFileInfo::exists(place.item) || QFileInfo(place.item).isSymLink()) continue;
        QFile info(place.info);
        // NewOnly makes creation fail if the record exists, so two claimants cannot both get the
        // name.
        if (!info.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        if (info.write(record) != record.size()) {
            info.close();
            QFile::remove(place.info);
            return {};
        }
        return place;
    }
    return {};
}

void releaseTrashPlace(const TrashPlace& place) {
    if (!place.info.isEmpty()) QFile::remove(place.info);
}

} // namespace updater
