#include "imaging/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>

#include <limits>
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

// Temporary names: "." + the final name (cut to 96 bytes) + ".vantrell-" + base 36 + ".part",
// at most 125 bytes: within NAME_MAX whatever the final name's length.
constexpr char kMarker[] = ".vantrell-";
constexpr char kSuffix[] = ".part";
constexpr qsizetype kNameBytes = 96;

// The name's bytes cut to at most kNameBytes, never inside a UTF-8 character.
QByteArray cutName(const QString& name) {
    QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() <= kNameBytes) return bytes;
    qsizetype cut = kNameBytes;
    while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

bool isTemporaryName(const char* name) {
    const size_t n = std::strlen(name);
    const size_t suffix = sizeof kSuffix - 1;
    if (name[0] != '.' || n < 1 + sizeof kMarker - 1 + 1 + suffix ||
        std::strcmp(name + n - suffix, kSuffix) != 0)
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

// Held while a folder is cleared and while a temporary file is made and locked: a file of this
// process is never seen by a clearing before it is locked, whichever thread makes it.
std::mutex& creationMutex() {
    static std::mutex m;
    return m;
}

// Removes the temporary files in the open folder dirFd (whose path is folder) that no writer
// holds: their writer was killed or crashed (a lock ends with its process). Once per folder and
// process: later runs clear what this one leaves, and a folder of many outputs is not listed again
// for each one. Under creationMutex().
void clearLeftovers(const QString& folder, int dirFd) {
    static QSet<QString> cleared;
    if (cleared.contains(folder)) return;
    cleared.insert(folder);
    const int listFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (listFd < 0) return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!isTemporaryName(e->d_name)) continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dirFd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino)
            ::unlinkat(dirFd, e->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// A new temporary file called name in the open folder dirFd, open for reading and writing and
// locked; -1 with errno set when none was made (EEXIST: the name is taken). Where the file system
// allows, the file is made unnamed, locked, then given its name, so a clearing in another program
// never sees it unlocked. Either way it is made in dirFd itself, and never over an existing name.
int createLocked(int dirFd, const QByteArray& name) {
    const int unnamed = ::openat(dirFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (unnamed >= 0) {
        ::flock(unnamed, LOCK_EX | LOCK_NB);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
        if (::linkat(AT_FDCWD, self.constData(), dirFd, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return unnamed;
        const int code = errno;
        ::close(unnamed);
        if (code == EEXIST) {
            errno = code;
            return -1;
        }
        // Otherwise (no /proc to link through, say) it is made by name.
    }
    // O_EXCL: never reuse or follow an existing name; mode 0666 leaves the rest to the umask.
    const int fd =
        ::openat(dirFd, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

AtomicFile::StepHook& hookSlot() {
    static AtomicFile::StepHook hook;
    return hook;
}

} // namespace

void AtomicFile::setStepHook(StepHook hook) {
    const std::lock_guard guard(hookMutex());
    hookSlot() = std::move(hook);
}

void AtomicFile::reach(Step step) const {
    StepHook hook;
    {
        const std::lock_guard guard(hookMutex());
        hook = hookSlot();
    }
    if (hook) hook(step, *this);
}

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

    const std::lock_guard guard(creationMutex());
    // The folder is held from here to the rename: the output lands in the folder the temporary
    // file was made in, whatever its path comes to name meanwhile.
    folderFd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return fail(QStringLiteral("Cannot write into the folder “%1”: %2.")
                        .arg(folderForMessage(final_), systemError(errno)));
    clearLeftovers(folder, folderFd_);
    folder_ = folder;
    finalName_ = QFile::encodeName(info.fileName());
    // Hidden, and short enough for NAME_MAX whatever the final name's length.
    const QByteArray stem = "." + cutName(info.fileName()) + kMarker;
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QByteArray name =
            stem + QByteArray::number(QRandomGenerator::global()->generate64() & 0xffffffffffull, 36) +
            kSuffix;
        // The lock is held until commit or discard: a file nobody holds was left by a run that died.
        const int fd = createLocked(folderFd_, name);
        if (fd >= 0) {
            fd_ = fd;
            tempName_ = name;
            return true;
        }
        if (errno != EEXIST) {
            const int code = errno;
            discard();
            return fail(QStringLiteral("Cannot write into the folder “%1”: %2.")
                            .arg(folderForMessage(final_), systemError(code)));
        }
    }
    discard();
    return fail(
        QStringLiteral("Cannot make a temporary file in the folder “%1”.").arg(folderForMessage(final_)));
}

QString AtomicFile::tempName() const {
    return QFile::decodeName(tempName_);
}

void AtomicFile::wrote() {
    if (wrote_) return;
    wrote_ = true;
    reach(Step::Write);
}

bool AtomicFile::write(const void* data, size_t size, QString* error) {
    if (fd_ < 0) {
        if (error) *error = QStringLiteral("Internal error: no file to write.");
        return false;
    }
    wrote();
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error) *error = systemError(n < 0 ? errno : EIO);
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool AtomicFile::replace(const QByteArray& bytes, QString* error) {
    if (fd_ < 0) {
        if (error) *error = QStringLiteral("Internal error: no file to write.");
        return false;
    }
    wrote();
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0) {
        if (error) *error = systemError(errno);
        return false;
    }
    return write(bytes.constData(), size_t(bytes.size()), error);
}

std::optional<QByteArray> AtomicFile::readAll(QString* error) const {
    const auto fail = [&](int code) -> std::optional<QByteArray> {
        if (error) *error = systemError(code);
        return std::nullopt;
    };
    struct stat st {};
    if (fd_ < 0) return fail(EBADF);
    if (::fstat(fd_, &st) != 0) return fail(errno);
    if (st.st_size <= 0 || qint64(st.st_size) > qint64(std::numeric_limits<qsizetype>::max()))
        return fail(st.st_size <= 0 ? ENODATA : EFBIG);
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd_, bytes.data() + done, size_t(bytes.size() - done), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(errno);
        if (n == 0) return fail(EIO); // cut short under us
        done += n;
    }
    return bytes;
}

bool AtomicFile::commit(QString* error) {
    if (tempName_.isEmpty()) {
        if (error) *error = QStringLiteral("Internal error: nothing to commit.");
        return false;
    }
    reach(Step::Commit);
    // The file was written through its descriptor, into the held folder. The final path must still
    // lead to that folder, or the output would land where the user would not find it: the folder
    // was moved, or swapped for a link to elsewhere.
    struct stat held {
    }, named{}, heldFolder{}, namedFolder{};
    if (::fstat(fd_, &held) != 0 ||
        ::fstatat(folderFd_, tempName_.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstat(folderFd_, &heldFolder) != 0 ||
        ::stat(QFile::encodeName(folder_).constData(), &namedFolder) != 0 || !sameFile(held, named) ||
        !sameFile(heldFolder, namedFolder)) {
        discard();
        if (error)
            *error = QStringLiteral("Cannot write “%1”: its folder was replaced while it was written.")
                         .arg(QDir::toNativeSeparators(final_));
        return false;
    }
    struct stat existing {};
    if (::fstatat(folderFd_, finalName_.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(existing.st_mode))
        ::fchmod(fd_, existing.st_mode & 07777);
    if (::renameat(folderFd_, tempName_.constData(), folderFd_, finalName_.constData()) != 0) {
        const int code = errno;
        discard();
        if (error)
            *error = QStringLiteral("Cannot write “%1”: %2.")
                         .arg(QDir::toNativeSeparators(final_), systemError(code));
        return false;
    }
    tempName_.clear();
    ::close(fd_);
    fd_ = -1;
    ::close(folderFd_);
    folderFd_ = -1;
    return true;
}

void AtomicFile::discard() {
    if (!tempName_.isEmpty() && folderFd_ >= 0) {
        // Only the file this writer made: its name may have been taken over meanwhile.
        struct stat held {
        }, named{};
        if (::fstat(fd_, &held) == 0 &&
            ::fstatat(folderFd_, tempName_.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(held, named))
            ::unlinkat(folderFd_, tempName_.constData(), 0);
    }
    tempName_.clear();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (folderFd_ >= 0) ::close(folderFd_);
    folderFd_ = -1;
    wrote_ = false;
}

} // namespace imaging::detail
