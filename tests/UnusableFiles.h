#pragma once

// Files in a preference file's place that must never be read as one: a link to /dev/zero (it
// never ends), a FIFO nobody writes (opening it waits for a writer) and a sparse file of 200 MiB.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace testfiles {

inline const QStringList& unusableKinds() {
    static const QStringList kinds{"a link to /dev/zero", "a FIFO with no writer",
                                   "a sparse file of 200 MiB"};
    return kinds;
}

// Puts a file of that kind at path (whatever was there goes). False when it could not.
inline bool makeUnusable(const QString& path, const QString& kind) {
    QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    const QByteArray name = QFile::encodeName(path);
    if (kind == unusableKinds()[0]) return QFile::link(QStringLiteral("/dev/zero"), path);
    if (kind == unusableKinds()[1]) return ::mkfifo(name.constData(), 0600) == 0;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.resize(qint64(200) << 20);
}

// True when /dev/zero is still the device it was (nothing was written through a link to it).
inline bool devZeroIntact() {
    struct stat st {};
    return ::lstat("/dev/zero", &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace testfiles
