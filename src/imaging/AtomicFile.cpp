#include "imaging/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <mutex>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging::detail {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Temporary names: "." + the final name (cut to 96) + ".vantrell-" + base 36 + ".part".
constexpr char kMarker[] = ".vantrell-";
constexpr char kSuffix[] = ".part";

bool isTemporaryName(const char* name) {
    const size_t n = std::strlen(name);
    const size_t suffix = sizeof kSuffix - 1;
    if (name[0] != '.' || n < 1 + sizeof kMarker - 1 + 1 + suffix || std::strcmp(name + n - suffix, kSuffix) != 0)
        return false;
    const char* marker = nullptr;
    for (const char* p = std::strstr(name + 1, kMarker); p; p = std::strstr(p + 1, kMarker))
        marker = p;
    if (!marker) return false;
    const char* digits = marker + sizeof kMarker - 1;
    const char* end = name + n - suffix;
    if (digits >= end || end - digits > 13) return false;
    for (const char* p = digits; p < end; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'z'))) return false;
    return true;
}

// Removes the temporary files in folder that no writer holds: their writer was killed or crashed
// (a lock ends with its process). Once per folder and process: later runs clear what this one
// leaves, and a folder of many outputs is not listed again for each one.
void clearLeftovers(const QString& folder) {
    static std::mutex m;
    static QSet<QString> cleared;
    {
        std::lock_guard lock(m);
        if (cleared.contains(folder)) return;
        cleared.insert(folder);
    }
    const QByteArray native = QFile::encodeName(folder);
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryName(e->d_name)) continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

} // namespace

QString folderForMessage(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

AtomicFile::AtomicFile(QString finalPath) : final_(QFileInfo(finalPath).absoluteFilePath()) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::create(QString* error) {
    discard();
    const QFileInfo info(final_);
    const QString folder = info.absolutePath();
    const auto fail = [&](const QString& message) {
        if (error) *error = message;
        return false;
    };
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("The folder “%1” does not exist.").arg(folderForMessage(final_)));
    if (info.isDir())
        return fail(QStringLiteral("“%1” is a folder, not a file.").arg(QDir::toNativeSeparators(final_)));

    clearLeftovers(folder);
    // Hidden, and short enough for NAME_MAX whatever the final name's length.
    const QString stem = QStringLiteral(".") + info.fileName().left(96) + QLatin1String(kMarker);
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate =
            folder + QLatin1Char('/') + stem +
            QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffull, 36) +
            QLatin1String(kSuffix);
        const QByteArray native = QFile::encodeName(candidate);
        // O_EXCL: never reuse or follow an existing name; mode 0666 leaves the rest to the umask.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            // Held until commit or discard: a file nobody holds was left by a run that died.
            ::flock(fd, LOCK_EX | LOCK_NB);
            lock_ = fd;
            temp_ = candidate;
            return true;
        }
        if (errno != EEXIST)
            return fail(QStringLiteral("Cannot write into the folder “%1”: %2.")
                            .arg(folderForMessage(final_), systemError(errno)));
    }
    return fail(
        QStringLiteral("Cannot make a temporary file in the folder “%1”.").arg(folderForMessage(final_)));
}

bool AtomicFile::commit(QString* error) {
    if (temp_.isEmpty()) {
        if (error) *error = QStringLiteral("Internal error: nothing to commit.");
        return false;
    }
    const QByteArray tempNative = QFile::encodeName(temp_);
    const QByteArray finalNative = QFile::encodeName(final_);
    struct stat existing {};
    if (::stat(finalNative.constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::chmod(tempNative.constData(), existing.st_mode & 07777);
    if (::rename(tempNative.constData(), finalNative.constData()) != 0) {
        const int code = errno;
        discard();
        if (error)
            *error = QStringLiteral("Cannot write “%1”: %2.")
                         .arg(QDir::toNativeSeparators(final_), systemError(code));
        return false;
    }
    temp_.clear();
    ::close(lock_);
    lock_ = -1;
    return true;
}

void AtomicFile::discard() {
    if (!temp_.isEmpty()) ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
    if (lock_ >= 0) ::close(lock_);
    lock_ = -1;
}

} // namespace imaging::detail
