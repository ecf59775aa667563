#pragma once
// Helpers for the updater's tests: everything the updater shows, logs, opens or starts recorded;
// zip archives written with libarchive; a folder install of a made-up version; feed texts.

#include "core/AppHooks.h"
#include "platform/MessageBox.h"
#include "updater/MessageDialog.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterLog.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <archive.h>
#include <archive_entry.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace updatertest {

struct LogLine {
    int level;
    QString text;
};

// Records for as long as it lives; answers notices with `answer`.
struct Recorder {
    QList<LogLine> log;
    QStringList boxes;
    QStringList openedUrls;
    QList<updater::MessageDialogSpec> dialogs;
    updater::DialogButton answer = updater::DialogButton::Action;
    QList<QPair<QString, QStringList>> relaunches;

    updater::LogHook previousLog;
    platform::MessageBoxHook previousBox;
    updater::MessageDialogHook previousDialog;
    std::function<void(const QString&)> previousUrl;
    updater::RelaunchHook previousRelaunch;

    Recorder() {
        previousLog = updater::setLogHook([this](int level, const QString& t) { log.append({level, t}); });
        previousBox = platform::setMessageBoxHook([this](const QString& t) { boxes << t; });
        previousDialog = updater::setMessageDialogHook([this](const updater::MessageDialogSpec& s) {
            dialogs << s;
            return answer;
        });
        previousUrl = AppHooks::setShowURLHook([this](const QString& u) { openedUrls << u; });
        previousRelaunch = updater::setRelaunchHook([this](const QString& p, const QStringList& a) {
            relaunches.append({p, a});
        });
    }
    ~Recorder() {
        updater::setLogHook(previousLog);
        platform::setMessageBoxHook(previousBox);
        updater::setMessageDialogHook(previousDialog);
        AppHooks::setShowURLHook(previousUrl);
        updater::setRelaunchHook(previousRelaunch);
    }
    QStringList lines() const {
        QStringList out;
        for (const LogLine& l : log)
            out << QString::number(l.level) + QLatin1Char(' ') + l.text;
        return out;
    }
    bool logged(int level, const QString& text) const {
        return lines().contains(QString::number(level) + QLatin1Char(' ') + text);
    }
};

struct ZipEntry {
    enum Kind { File, Folder, Link };
    QString name;
    QByteArray data;
    Kind kind = File;
    QString target; // of a link
    int mode = 0644;
    qint64 zeros = 0; // a file of this many zero bytes instead of data
};

inline ZipEntry zipFile(const QString& name, const QByteArray& data, int mode = 0644) {
    return {name, data, ZipEntry::File, {}, mode, 0};
}
inline ZipEntry zipFolder(const QString& name) {
    return {name, {}, ZipEntry::Folder, {}, 0755, 0};
}
inline ZipEntry zipLink(const QString& name, const QString& target) {
    return {name, {}, ZipEntry::Link, target, 0777, 0};
}

// Writes a zip archive with libarchive. False when libarchive refused something.
inline bool writeZip(const QString& path, const QList<ZipEntry>& entries) {
    archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_set_options(a, "zip:compression-level=1");
    bool ok = archive_write_open_filename(a, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const ZipEntry& z : entries) {
        if (!ok) break;
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, z.name.toUtf8().constData());
        archive_entry_set_mtime(e, 1700000000, 0);
        if (z.kind == ZipEntry::Folder) {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, z.mode);
        } else if (z.kind == ZipEntry::Link) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_perm(e, 0777);
            archive_entry_set_symlink(e, z.target.toUtf8().constData());
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, z.mode);
            archive_entry_set_size(e, z.zeros > 0 ? z.zeros : z.data.size());
        }
        ok = archive_write_header(a, e) == ARCHIVE_OK;
        if (ok && z.kind == ZipEntry::File) {
            if (z.zeros > 0) {
                const QByteArray chunk(1 << 20, '\0');
                for (qint64 left = z.zeros; ok && left > 0; left -= chunk.size())
                    ok = archive_write_data(a, chunk.constData(),
                                            size_t(std::min<qint64>(left, chunk.size()))) >= 0;
            } else if (!z.data.isEmpty()) {
                ok = archive_write_data(a, z.data.constData(), size_t(z.data.size())) == z.data.size();
            }
        }
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

// Rewrites a 32-bit field of every record with this signature ("PK\x01\x02" central directory,
// "PK\x03\x04" local header) of a zip file.
inline bool patchZip(const QString& path, const QByteArray& signature, int offset, quint32 value) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = f.readAll();
    int patched = 0;
    for (qsizetype at = bytes.indexOf(signature); at >= 0; at = bytes.indexOf(signature, at + 4)) {
        for (int i = 0; i < 4; ++i)
            bytes[at + offset + i] = char((value >> (8 * i)) & 0xff);
        ++patched;
    }
    f.seek(0);
    return patched > 0 && f.write(bytes) == bytes.size();
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& data, QFile::Permissions perms = {}) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) return false;
    f.close();
    return perms ? QFile::setPermissions(path, perms) : true;
}

// The helper as it ships.
inline QString shippedHelper() {
    return qEnvironmentVariable("VANTRELL_SOURCE_DIR") +
           QStringLiteral("/resources/updater/SparkPlugHelper.sh");
}

inline constexpr QFile::Permissions kExecutable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                  QFile::ExeOther;

// A folder install at `bundle`: the program, a marker of its version and Resources with the helper
// (or a helper script of the given text).
inline bool makeInstall(const QString& bundle, const QByteArray& version, const QByteArray& helper = {}) {
    if (helper.isEmpty() && readAll(shippedHelper()).isEmpty()) return false;
    return writeFile(bundle + QStringLiteral("/vantrell"), "#!/bin/sh\necho " + version + "\n",
                     kExecutable) &&
           writeFile(bundle + QStringLiteral("/VERSION"), version) &&
           writeFile(bundle + QStringLiteral("/Resources/SparkPlugHelper.sh"),
                     helper.isEmpty() ? readAll(shippedHelper()) : helper, kExecutable);
}

// The entries of an update archive holding "<name>.app" with the program and a version marker.
inline QList<ZipEntry> updateEntries(const QByteArray& version,
                                     const QString& name = QStringLiteral("Vantrell")) {
    const QString b = name + QStringLiteral(".app/");
    return {zipFolder(b), zipFile(b + QStringLiteral("vantrell"), "#!/bin/sh\necho " + version + "\n", 0755),
            zipFile(b + QStringLiteral("VERSION"), version), zipFolder(b + QStringLiteral("Resources/")),
            zipFile(b + QStringLiteral("Resources/SparkPlugHelper.sh"), readAll(shippedHelper()), 0755)};
}

// Lowers the process's file-size limit for as long as it lives: a write past it fails (EFBIG) as a
// write to a full disk fails (ENOSPC), without a small file system to mount. The signal such a
// write would raise is ignored meanwhile.
struct FileSizeLimit {
    rlimit previous{};
    void (*previousHandler)(int) = SIG_DFL;
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &previous);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = previous;
        lower.rlim_cur = std::min<rlim_t>(bytes, previous.rlim_max);
        setrlimit(RLIMIT_FSIZE, &lower);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

// A feed with one block for "Vantrell" and the given Intel values ("version" → "2.0.0" ...).
inline QByteArray feed(const QList<QPair<QString, QString>>& intel,
                       const QString& name = QStringLiteral("Vantrell")) {
    QByteArray f = "<sparkplug>\n<application>\n<name>" + name.toUtf8() + "</name>\n";
    for (const auto& v : intel)
        f += "<intel_" + v.first.toUtf8() + ">" + v.second.toUtf8() + "</intel_" + v.first.toUtf8() + ">\n";
    return f + "</application>\n</sparkplug>\n";
}

} // namespace updatertest
