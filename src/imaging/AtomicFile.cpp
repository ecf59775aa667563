#include "imaging/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imaging::detail {

namespace {

QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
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

    // Hidden, and short enough for NAME_MAX whatever the final name's length.
    const QString stem = QStringLiteral(".") + info.fileName().left(96) + QStringLiteral(".");
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString candidate =
            folder + QLatin1Char('/') + stem +
            QString::number(QRandomGenerator::global()->generate64() & 0xffffffffffull, 36) +
            QStringLiteral(".part");
        const QByteArray native = QFile::encodeName(candidate);
        // O_EXCL: never reuse or follow an existing name; mode 0666 leaves the rest to the umask.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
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
    return true;
}

void AtomicFile::discard() {
    if (temp_.isEmpty()) return;
    ::unlink(QFile::encodeName(temp_).constData());
    temp_.clear();
}

} // namespace imaging::detail
