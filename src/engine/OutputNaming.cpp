#include "engine/OutputNaming.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

struct FormatRow {
    const char* chosen;
    const char* extension;
    const char* type;
};

// First match wins; the output extension is always spelled as here.
const FormatRow kFormats[] = {
    {".jpg", ".jpg", "public.jpeg"},
    {".jpeg", ".jpeg", "public.jpeg"},
    {".png", ".png", "public.png"},
    {".tiff", ".tiff", "public.tiff"},
    {".tif", ".tiff", "public.tiff"},
    {".gif", ".gif", "com.compuserve.gif"},
    {".bmp", ".bmp", "com.microsoft.bmp"},
    {".tga", ".tga", "com.truevision.tga-image"},
    {".jp2", ".jp2", "public.jpeg-2000"},
    {".pict", ".pict", "com.apple.pict"},
    {".pct", ".pict", "com.apple.pict"},
    {".psd", ".psd", "com.adobe.photoshop-image"},
};

// The name's extension as the file name has it, without "."; empty when there is none.
QString nameExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf('.');
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString nameWithoutExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

QString getFormat(int encodeFormat, const QString& sourcePath) {
    switch (encodeFormat) {
    case 0: return "." + nameExtension(sourcePath);
    case 1: return ".jpg";
    case 2: return ".png";
    case 3: return ".tiff";
    case 4: return ".gif";
    case 5: return ".bmp";
    case 6: return ".tga";
    case 7: return ".jp2";
    case 8: return ".pict";
    case 9: return ".psd";
    case 10: return ".pdf";
    default: return ".jpg";
    }
}

OutputFormat lookupFormat(const QString& chosen, bool encodePDFSeperated) {
    for (const FormatRow& row : kFormats)
        if (chosen.compare(QLatin1String(row.chosen), Qt::CaseInsensitive) == 0)
            return {QString::fromLatin1(row.extension), QString::fromLatin1(row.type), false};
    if (chosen.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0) {
        if (encodePDFSeperated) return {QString(), QString(), true};
        return {".pdf", "com.adobe.pdf", false};
    }
    return {".jpg", "public.jpeg", false};
}

QString cleanFolderName(const QString& name) {
    QString out = name;
    out.remove(':').remove('/').remove(QChar(0));
    if (out == "." || out == "..") return QString();
    return out;
}

QString cleanNamePart(const QString& part) {
    QString out = part;
    out.remove('/').remove(QChar(0));
    return out;
}

namespace {

// The device and inode a path leads to now; nothing when it leads to no file.
std::optional<QPair<quint64, quint64>> fileIdentity(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return QPair<quint64, quint64>(quint64(st.st_dev), quint64(st.st_ino));
}

} // namespace

bool isSameFile(const QString& a, const QString& b) {
    const auto ia = fileIdentity(a);
    return ia && ia == fileIdentity(b);
}

namespace {

// Whether the file system of folder treats names that differ only in letter case as one (FAT
// and exFAT cards and sticks, some network shares). Probed with a file of our own; a folder
// that cannot be probed counts as ignoring case, which only costs a distinct name.
bool folderIgnoresCase(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".vantrell-case-XXXXXX")));
    if (!probe.open()) return true;
    const QFileInfo fi(probe.fileName());
    QString swapped = fi.fileName();
    for (QChar& c : swapped) c = c.isUpper() ? c.toLower() : c.toUpper();
    return QFileInfo::exists(fi.dir().filePath(swapped));
}

// Makes the sub-folder inside the base folder when it is missing and checks, without following
// it, that what stands there is a folder: a symbolic link would take the outputs outside the
// chosen folder. Empty when it is fine; a folder that cannot be made shows up as a failed write
// later, with the writer's reason.
QString enterSubFolder(const QString& baseFolder, const QString& sub) {
    const int base = ::open(QFile::encodeName(baseFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (base < 0) return {};
    const QByteArray name = QFile::encodeName(sub);
    ::mkdirat(base, name.constData(), 0777);
    struct stat st {};
    const bool found = ::fstatat(base, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    ::close(base);
    const QString shown = QDir::toNativeSeparators(QDir(baseFolder).filePath(sub));
    if (found && S_ISLNK(st.st_mode))
        return QStringLiteral("the sub-folder “%1” is a symbolic link; outputs are not written through links")
            .arg(shown);
    if (found && !S_ISDIR(st.st_mode)) return QStringLiteral("“%1” is not a folder").arg(shown);
    return {};
}

} // namespace

void OutputNameClaims::reserveSources(const QStringList& paths) {
    std::lock_guard lock(mutex_);
    for (const QString& p : paths) {
        paths_.insert(p);
        folded_.insert(p.toCaseFolded());
        if (const auto id = fileIdentity(p)) sourceFiles_.insert(*id);
    }
}

bool OutputNameClaims::takenLocked(const QString& path) const {
    // A source that has gone to the Trash keeps its name too: the entry still shows it.
    if (paths_.contains(path)) return true;
    if (folded_.contains(path.toCaseFolded()) && folderIgnoresCase(QFileInfo(path).absolutePath())) return true;
    if (sourceFiles_.isEmpty()) return false;
    const auto id = fileIdentity(path);
    return id && sourceFiles_.contains(*id);
}

bool OutputNameClaims::tryClaim(const QString& path) {
    std::lock_guard lock(mutex_);
    if (takenLocked(path)) return false;
    paths_.insert(path);
    folded_.insert(path.toCaseFolded());
    return true;
}

NamingResult CreateOutputFile(const EngineSettings& s, const QString& outputFolder, const QString& sourcePath,
                              const QString& extension, OutputNameClaims* claims) {
    const QString base = nameWithoutExtension(sourcePath);
    const QString name = cleanNamePart(s.encodeSuffix) + base + cleanNamePart(s.encodePrefix) + extension;

    QString baseFolder;
    if (s.sameFolderasSource) {
        baseFolder = QFileInfo(sourcePath).absolutePath();
    } else {
        if (outputFolder.isEmpty()) return {{}, "no output folder is set"};
        baseFolder = outputFolder;
    }

    QString target = baseFolder;
    const QString sub = cleanFolderName(s.DestinationFolderName);
    if (!sub.isEmpty()) {
        target = QDir(baseFolder).filePath(sub);
        if (const QString why = enterSubFolder(baseFolder, sub); !why.isEmpty()) return {{}, why};
    }

    // Free: no file of that name, or one that overwriting may replace (never the source, never
    // a folder) - and neither given to another file of this batch nor a source of it.
    const auto usable = [&](const QString& path) {
        const QFileInfo fi(path);
        if ((fi.exists() || fi.isSymLink()) &&
            !(s.EncodeOverwriteFiles && !fi.isDir() && !isSameFile(path, sourcePath)))
            return false;
        return !claims || claims->tryClaim(path);
    };

    const QString candidate = QDir(target).filePath(name);
    if (usable(candidate)) return {candidate, {}};
    // Never the source, and an existing file only when overwriting is on: "_1", else the first
    // free "_N" name (one held by a source of the batch is not free).
    for (int n = 1; n < 100000; ++n) {
        const QString fallback = QDir(target).filePath(base + "_" + QString::number(n) + extension);
        if (usable(fallback)) return {fallback, {}};
    }
    return {{}, "no free output name in " + target};
}

} // namespace engine
