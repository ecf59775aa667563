#include "updater/UpdateArchive.h"

#include "platform/FileRef.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace updater {

namespace {

struct ReadCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteCloser {
    void operator()(archive* a) const { archive_write_free(a); }
};

QString entryName(archive_entry* e) {
    if (const char* u = archive_entry_pathname_utf8(e)) return QString::fromUtf8(u);
    if (const char* p = archive_entry_pathname(e)) return QString::fromLocal8Bit(p);
    return {};
}

// The parts of a relative name with "." and empty parts dropped.
QStringList nameParts(const QString& name) {
    QStringList parts;
    for (const QString& p : name.split(QLatin1Char('/')))
        if (!p.isEmpty() && p != QLatin1String(".")) parts << p;
    return parts;
}

// A link's target stays inside the folder when it is relative, its ".." parts all come first
// (they climb real folders: nothing is written through a link, so the link's own folders are
// real), and they climb no higher than the folder itself. A ".." after a name could climb out
// of another link's target, whatever the text says.
bool linkStaysInside(const QStringList& linkParts, const QString& target) {
    if (target.isEmpty() || target.startsWith(QLatin1Char('/'))) return false;
    qsizetype depth = linkParts.size() - 1; // the folders the link lies in
    bool climbing = true;
    for (const QString& p : nameParts(target)) {
        if (p == QLatin1String("..")) {
            if (!climbing || --depth < 0) return false;
        } else {
            climbing = false;
        }
    }
    return true;
}

QString refused(const QString& name, const char* why) {
    return QStringLiteral("The update archive was refused: \"%1\" %2.").arg(name, QLatin1String(why));
}

// Writing an entry: anything but ARCHIVE_OK fails. The disk writer reports a failed write (a
// full disk) as a mere warning and then pads the file to its size with zeros at the entry's end.
QString unpackFailed(const QString& name, archive* out) {
    const char* why = archive_error_string(out);
    return QStringLiteral("The update could not be unpacked at \"%1\": %2.")
        .arg(name, why ? QString::fromLocal8Bit(why) : QStringLiteral("unknown error"));
}

ExtractResult unpack(archive* in, archive* out, const QString& root, const ExtractLimits& limits) {
    ExtractResult r;
    std::int64_t written = 0;
    int entries = 0;
    archive_entry* e = nullptr;
    for (;;) {
        const int h = archive_read_next_header(in, &e);
        if (h == ARCHIVE_EOF) break;
        if (h < ARCHIVE_WARN) {
            r.error = QStringLiteral("The update archive cannot be read: %1.")
                          .arg(QString::fromLocal8Bit(archive_error_string(in)));
            return r;
        }
        const QString name = entryName(e);
        if (++entries > limits.maxEntries) {
            r.error = QStringLiteral("The update archive was refused: it holds more than %1 entries.")
                          .arg(limits.maxEntries);
            return r;
        }
        // Names are checked as written, before anything resolves them: "a/../b" is refused too.
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) ||
            name.split(QLatin1Char('/')).contains(QLatin1String("..")))
            return {false, refused(name, "would leave the update's folder")};
        const QStringList parts = nameParts(name);
        if (parts.isEmpty()) continue;
        if (parts.first() == QLatin1String("__MACOSX")) continue;

        if (archive_entry_hardlink(e)) return {false, refused(name, "is a hard link")};
        const auto type = archive_entry_filetype(e);
        if (type == AE_IFLNK) {
            const char* t = archive_entry_symlink_utf8(e);
            if (!t) t = archive_entry_symlink(e);
            if (!linkStaysInside(parts, t ? QString::fromUtf8(t) : QString()))
                return {false, refused(name, "is a link that leads out of the update's folder")};
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return {false, refused(name, "is a device or another special file")};
        }
        if (archive_entry_size_is_set(e) && archive_entry_size(e) > limits.maxBytes - written)
            return {false, refused(name, "is larger than an update may be")};

        // Owner access always; group and others as stored; never set-id or sticky bits.
        const mode_t perm = archive_entry_perm(e) & 0777;
        archive_entry_set_perm(e, type == AE_IFDIR ? (perm | 0700) : (perm | 0600));
        const QByteArray target = QFile::encodeName(root + QLatin1Char('/') + parts.join(QLatin1Char('/')));
        archive_entry_set_pathname(e, target.constData());

        const bool sizeDeclared = archive_entry_size_is_set(e);
        const std::int64_t declared = sizeDeclared ? archive_entry_size(e) : 0;
        if (archive_write_header(out, e) != ARCHIVE_OK) return {false, unpackFailed(name, out)};
        std::int64_t end = 0; // where the data handed to the writer ends
        if (type == AE_IFREG) {
            const void* buf = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int d = archive_read_data_block(in, &buf, &size, &offset);
                if (d == ARCHIVE_EOF) break;
                // A warning here is a damaged entry (its checksum differs, say): never unpacked.
                if (d != ARCHIVE_OK) {
                    r.error = QStringLiteral("The update archive cannot be read at \"%1\": %2.")
                                  .arg(name, QString::fromLocal8Bit(archive_error_string(in)));
                    return r;
                }
                written += std::int64_t(size);
                if (written > limits.maxBytes)
                    return {false, refused(name, "makes the update larger than it may be")};
                if (archive_write_data_block(out, buf, size, offset) != ARCHIVE_OK)
                    return {false, unpackFailed(name, out)};
                end = std::max<std::int64_t>(end, std::int64_t(offset) + std::int64_t(size));
            }
        }
        if (archive_write_finish_entry(out) != ARCHIVE_OK) return {false, unpackFailed(name, out)};
        if (type == AE_IFREG) {
            // The file on disk is as long as the archive says and as the data that came.
            struct stat st {};
            if (::lstat(target.constData(), &st) != 0)
                return {false, QStringLiteral("The update could not be unpacked at \"%1\": %2.")
                                   .arg(name, QString::fromLocal8Bit(std::strerror(errno)))};
            if (!S_ISREG(st.st_mode) || std::int64_t(st.st_size) != end || (sizeDeclared && declared != end))
                return {false, QStringLiteral("The update could not be unpacked at \"%1\": its size on disk "
                                              "differs from the archive's.")
                                   .arg(name)};
        }
    }
    r.ok = true;
    return r;
}

} // namespace

ExtractResult extractArchive(const QString& archivePath, const QString& destination,
                             const ExtractLimits& limits) {
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
        return {false, QStringLiteral("The folder \"%1\" for the update exists already.").arg(destination)};
    if (!QDir().mkpath(destination) ||
        !QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {false, QStringLiteral("The folder \"%1\" for the update cannot be made.").arg(destination)};
    // Links are checked along the whole path, so the folder is named without any.
    const QString root = QFileInfo(destination).canonicalFilePath();

    std::unique_ptr<archive, ReadCloser> in(archive_read_new());
    std::unique_ptr<archive, WriteCloser> out(archive_write_disk_new());
    archive_read_support_format_zip(in.get());
    archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                  ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                  ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    ExtractResult r;
    if (archive_read_open_filename(in.get(), QFile::encodeName(archivePath).constData(), 64 * 1024) !=
        ARCHIVE_OK)
        r.error = QStringLiteral("The update archive cannot be read: %1.")
                      .arg(QString::fromLocal8Bit(archive_error_string(in.get())));
    else
        r = unpack(in.get(), out.get(), root, limits);
    if (r.ok && archive_write_close(out.get()) != ARCHIVE_OK) {
        r.ok = false;
        r.error = QStringLiteral("The update could not be unpacked: %1.")
                      .arg(QString::fromLocal8Bit(archive_error_string(out.get())));
    }
    if (!r.ok) {
        out.reset();
        // By descriptor: a refused archive may have made folders deeper than a path can name.
        platform::removeTree(destination);
    }
    return r;
}

QString fileMD5(const QString& file) {
    QCryptographicHash hash(QCryptographicHash::Md5);
    QFile f(file);
    if (!file.isEmpty() && f.open(QIODevice::ReadOnly)) hash.addData(&f);
    return QString::fromLatin1(hash.result().toHex());
}

ExtractOutcome verifyAndExtract(const QString& archive, const QString& expectedSignature,
                                const QString& destination, const ExtractLimits& limits) {
    ExtractOutcome o;
    o.md5 = fileMD5(archive);
    o.signatureMatches = o.md5.compare(expectedSignature, Qt::CaseInsensitive) == 0;
    if (o.signatureMatches) o.extract = extractArchive(archive, destination, limits);
    return o;
}

} // namespace updater
