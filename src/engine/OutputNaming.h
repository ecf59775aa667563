#pragma once
// What a source becomes: the output format table (format row -> extension -> type identifier)
// and the output naming rule (folder, prefix/suffix, sub-folder, overwrite, fallback names).
// Pure functions of the settings and the file system; safe on any thread.

#include "engine/EngineSettings.h"

#include <QSet>
#include <QString>

#include <mutex>

namespace engine {

// The chosen extension for a format row, with its leading "."; row 0 takes the source's own.
QString getFormat(int encodeFormat, const QString& sourcePath);

struct OutputFormat {
    QString extension;      // ".jpg", ".tiff", ...; empty when the file joins the combined PDF
    QString typeIdentifier; // "public.jpeg", ...
    bool combinedPdf = false;
};
OutputFormat lookupFormat(const QString& chosenExtension, bool encodePDFSeperated);

// The sub-folder name without ":" "/" "\0"; "." and ".." mean no sub-folder.
QString cleanFolderName(const QString& name);
// Prefix and suffix lose "/" and "\0", so no setting writes outside the chosen folder.
QString cleanNamePart(const QString& part);

// True when both paths name one existing file (same device and inode), which also catches a
// name differing only in letter case on a volume that ignores case.
bool isSameFile(const QString& a, const QString& b);

struct NamingResult {
    QString path;  // empty on error
    QString error; // readable reason
};

// The output names given out during one batch. Files are converted side by side, so a name is
// taken from the moment it is given, long before its file exists: two sources that want one
// name get distinct names, and no output of the batch is replaced by a later one of the same
// batch, whatever the overwrite setting. Thread-safe.
class OutputNameClaims {
public:
    // Claims path unless it, or a name the file system cannot tell from it, is claimed already.
    bool tryClaim(const QString& path);

private:
    mutable std::mutex mutex_;
    QSet<QString> paths_;
    QSet<QString> folded_; // the same paths in lower case
};

// The output file for source with extension (leading "."). The base folder is the source's
// folder or outputFolder; the sub-folder is created when missing, and one that is a symbolic
// link (or no folder) fails the file with that reason, so no output leaves the chosen folder.
// An existing file is replaced only with overwriting on and never when it is the source itself;
// otherwise base + "_1", "_2", ... + extension, the first name that is free. With claims, a
// name claimed there counts as taken and never replaceable, and the result is claimed before it
// is returned.
NamingResult CreateOutputFile(const EngineSettings& s, const QString& outputFolder, const QString& sourcePath,
                              const QString& extension, OutputNameClaims* claims = nullptr);

} // namespace engine
