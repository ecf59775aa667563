/*
 * Holds a file location as an absolute, cleaned path and answers questions about it by asking the
 * file system anew on each call. The name and path methods work on the text alone. removeTree
 * deletes a whole tree without recursion: it empties a folder of everything but sub-folders, goes
 * down into the first one found, and removes each folder from its parent on the way back up. It
 * works relative to open descriptors, so a path renamed midway does not redirect it.
 */
#include "platform/FileRef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

FileRef::FileRef(const QString& posixPath) {
    if (posixPath.isEmpty()) return;
    // Relative paths are taken from the current folder at this moment, so a later change of folder
    // does not move the reference. cleanPath resolves ".." in the text without following links.
    path_ = QDir::cleanPath(QDir::current().absoluteFilePath(posixPath));
}

QString FileRef::name() const {
    if (path_ == QLatin1String("/")) return QStringLiteral("/");
    return path_.mid(path_.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileRef::extension() const {
    const QString n = name();
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    // A leading dot marks a hidden name and a trailing one has nothing after it: ".profile" and
    // "a." have no extension, "a.tar.gz" has "gz".
    if (dot <= 0 || dot == n.size() - 1) return {};
    return n.mid(dot + 1);
}

QString FileRef::nameWithoutExtension() const {
    const QString n = name();
    const QString ext = extension();
    // The extra 1 is the dot: "photo.jpg" keeps 9 - 3 - 1 = 5 characters.
    return ext.isEmpty() ? n : n.left(n.size() - ext.size() - 1);
}

FileRef FileRef::parent() const {
    if (isNull() || path_ == QLatin1String("/")) return {};
    const qsizetype slash = path_.lastIndexOf(QLatin1Char('/'));
    // For "/etc" the slash is at 0 and the text before it is empty, so the root is named outright.
    return FileRef(slash == 0 ? QStringLiteral("/") : path_.left(slash));
}

FileRef FileRef::child(const QString& childName) const {
    if (isNull() || childName.isEmpty() || childName == QLatin1String(".") ||
        childName == QLatin1String(".."))
        return {};
    QString safe = childName;
    // A slash would make the name reach into another folder; "a/b" becomes the single name "a:b".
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

// Counts the space allocated on disk, which for a sparse file is less than its length. Failure
// gives 0, the same as an empty file.
std::uint64_t FileRef::physicalSize() const {
    struct stat st {};
    if (isNull() || ::stat(QFile::encodeName(path_).constData(), &st) != 0) return 0;
    return std::uint64_t(st.st_blocks) * 512u; // st_blocks counts 512-byte units on Linux
}

int FileRef::count() const {
    if (!isFolder()) return 0;
    // System is included so that broken links and special files count too. Only direct entries are
    // counted.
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
    // Leaves the access time as it is; only the second entry, the modification time, is set.
    times[0].tv_nsec = UTIME_OMIT;
    // Floor division so dates before 1970 keep a non-negative nanosecond part.
    qint64 sec = ms / 1000, rem = ms % 1000;
    // For -1500 ms the division gives -1 and -500; this makes it -2 s plus 500 ms, the same
    // moment.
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
    // Creates one level only, so the parent must exist.
    return QDir().mkdir(path_);
}

namespace {

// Owns one descriptor and closes it on every return path. Copying is disabled because two owners
// would close the same number twice.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    void reset(int f) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
};

// Removes every entry of the open folder that is not a folder; the name of the first sub-folder
// in sub (empty when there is none). False on anything unexpected.
bool emptyButFolders(int fd, dev_t device, QByteArray* sub) {
    sub->clear();
    // closedir also closes the descriptor given to fdopendir, so the scan gets a duplicate and the
    // caller's fd stays open.
    const int scan = ::dup(fd);
    if (scan < 0) return false;
    DIR* dir = ::fdopendir(scan);
    if (!dir) {
        ::close(scan);
        return false;
    }
    ::rewinddir(dir); // the copy shares the position an earlier scan left
    bool ok = true;
    while (const dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        // Looks at the entry itself, so a link to a folder is unlinked below like a file and its
        // target is not entered.
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that has vanished since readdir is already in the wanted state.
            if (errno == ENOENT) continue;
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            // Another file system mounted here is not ours to empty.
            ok = st.st_dev == device;
            // The scan stops at the first sub-folder, and entries after it wait for the next scan.
            // The name is copied because the dirent does not outlive closedir.
            if (ok) *sub = e->d_name;
            break;
        }
        if (::unlinkat(fd, e->d_name, 0) != 0 && errno != ENOENT) {
            ok = false;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

} // namespace

bool removeTree(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat root {};
    // lstat does not follow a link, so a link given as path is removed and its target kept. A path
    // that does not exist counts as removed.
    if (::lstat(native.constData(), &root) != 0) return errno == ENOENT;
    if (!S_ISDIR(root.st_mode)) return ::unlink(native.constData()) == 0 || errno == ENOENT;

    // O_NOFOLLOW makes the open fail if the folder was replaced by a link after the lstat.
    Descriptor current(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (current.fd < 0) return false;
    // The way down: the name of each folder entered and the identity of the folder it lies in,
    // so the way back up through ".." is checked; only one folder is open at any time.
    struct Step {
        QByteArray name;
        dev_t parentDevice;
        ino_t parentInode;
    };
    std::vector<Step> way;
    // Each pass empties the current folder, then moves one level. For root/a/b: enter a, enter b,
    // go up and remove b, scan a again, go up and remove a, scan root again, stop. Depth costs
    // entries in way, not open descriptors.
    for (;;) {
        QByteArray sub;
        if (!emptyButFolders(current.fd, root.st_dev, &sub)) return false;
        struct stat here {};
        if (::fstat(current.fd, &here) != 0) return false;
        if (!sub.isEmpty()) {
            const int child =
                ::openat(current.fd, sub.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) return false;
            way.push_back({sub, here.st_dev, here.st_ino});
            current.reset(child);
            continue;
        }
        if (way.empty()) break;
        const Step step = way.back();
        way.pop_back();
        // ".." is looked up from the current folder, so the parent must be opened before reset
        // closes that folder.
        const int parent = ::openat(current.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        current.reset(parent);
        if (parent < 0) return false;
        struct stat up {};
        // If the folder was moved meanwhile, ".." leads elsewhere, and removing step.name there
        // could hit an unrelated folder.
        if (::fstat(parent, &up) != 0 || up.st_dev != step.parentDevice || up.st_ino != step.parentInode)
            return false;
        if (::unlinkat(parent, step.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) return false;
    }
    current.reset(-1);
    // rmdir takes only an empty folder, so anything added since the last scan makes this return
    // false.
    return ::rmdir(native.constData()) == 0 || errno == ENOENT;
}

} // namespace platform
