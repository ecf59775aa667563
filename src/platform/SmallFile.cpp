#include "platform/SmallFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    if (path.isEmpty()) return std::nullopt;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // Looked at before it is opened: opening a FIFO waits for a writer.
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > limit) return std::nullopt;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // The name may have been swapped since: what counts is what was opened, and what it holds now.
    std::optional<QByteArray> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        QByteArray bytes;
        bytes.reserve(qsizetype(st.st_size));
        char chunk[64 * 1024];
        bool whole = true;
        for (;;) {
            const ssize_t got = ::read(fd, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                whole = got == 0;
                break;
            }
            if (bytes.size() + got > limit) {
                whole = false;
                break;
            }
            bytes.append(chunk, qsizetype(got));
        }
        if (whole) out = std::move(bytes);
    }
    ::close(fd);
    return out;
}

bool clearForFile(const QString& path) {
    if (path.isEmpty()) return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    if (::lstat(name.constData(), &entry) != 0) return errno == ENOENT;
    if (S_ISREG(entry.st_mode)) return true;
    if (S_ISDIR(entry.st_mode)) return false;
    if (S_ISLNK(entry.st_mode)) {
        struct stat target {};
        // A link to nothing yet is written through, as before.
        if (::stat(name.constData(), &target) != 0) return errno == ENOENT;
        if (S_ISREG(target.st_mode)) return true;
        if (S_ISDIR(target.st_mode)) return false;
    }
    // The name alone goes, whatever it led to.
    if (::unlink(name.constData()) != 0) return false;
    return ::lstat(name.constData(), &entry) != 0 && errno == ENOENT;
}

} // namespace platform
