#include "platform/FileRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

FileRef::FileRef(const QString& posixPath) {
    if (posixPath.isEmpty()) return;
    path_ = QDir::cleanPath(QDir::current().absoluteFilePath(posixPath));
}

QString FileRef::name() const {
    if (path_ == QLatin1String("/")) return QStringLiteral("/");
    return path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileRef::extension() const {
    const QString n = name();
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == n.size() - 1) return {};
    return n.mid(dot + 1);
}

QString FileRef::nameWithoutExtension() const {
    const QString n = name();
    const QString ext = extension();
    return ext.isEmpty() ? n : n.left(n.size() - ext.size() - 1);
}

FileRef FileRef::parent() const {
    if (isNull() || path_ == QLatin1String("/")) return {};
    const qsizetype slash = path_.lastIndexOf(QLatin1Char('/'));
    return FileRef(slash == 0 ? QStringLiteral("/") : path_.left(slash));
}

FileRef FileRef::child(const QString& childName) const {
    if (isNull() || childName.isEmpty() || childName == QLatin1String(".") ||
        childName == QLatin1String(".."))
        return {};
    QString safe = childName;
    safe.replace(QLatin1Char('/'), QLatin1Char(':'));
    safe.remove(QChar(0)); // a NUL would cut the path short in every system call
    if (safe.isEmpty()) return {};
    return FileRef(path_ == QLatin1String("/") ? QLatin1Char('/') + safe : path_ + QLatin1Char('/') + safe);
}

bool FileRef::exists() const {
    return !isNull() && QFileInfo::exists(path_);
}

bool FileRef::isFolder() const {
    return !isNull() && QFileInfo(path_).isDir();
}

bool FileRef::isWriteable() const {
    return exists() && QFileInfo(path_).isWritable();
}

std::uint64_t FileRef::physicalSize() const {
    struct stat st {};
    if (isNull() || ::stat(QFile::encodeName(path_).constData(), &st) != 0) return 0;
    return std::uint64_t(st.st_blocks) * 512u; // st_blocks counts 512-byte units on Linux
}

int FileRef::count() const {
    if (!isFolder()) return 0;
    return int(
        QDir(path_).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size());
}

QDateTime FileRef::creationDate() const {
    if (isNull()) return {};
    return QFileInfo(path_).birthTime();
}

QDateTime FileRef::modificationDate() const {
    if (!exists()) return {};
    return QFileInfo(path_).lastModified();
}

bool FileRef::setModificationDate(const QDateTime& when) const {
    if (!exists() || !when.isValid()) return false;
    const qint64 ms = when.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    // Floor division so dates before 1970 keep a non-negative nanosecond part.
    qint64 sec = ms / 1000, rem = ms % 1000;
    if (rem < 0) {
        rem += 1000;
        --sec;
    }
    times[1].tv_sec = time_t(sec);
    times[1].tv_nsec = long(rem * 1000000);
    return ::utimensat(AT_FDCWD, QFile::encodeName(path_).constData(), times, 0) == 0;
}

bool FileRef::createAsFolder() const {
    if (isNull()) return false;
    if (isFolder()) return true;
    return QDir().mkdir(path_);
}

} // namespace platform
