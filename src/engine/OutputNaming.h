#pragma once
// What a source becomes: the output format table (format row -> extension -> type identifier)
// and the output naming rule (folder, prefix/suffix, sub-folder, overwrite, fallback names).
// Pure functions of the settings and the file system; safe on any thread.

#include "engine/EngineSettings.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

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

// The output names given out during one batch, and the batch's sources. Files are converted
// side by side, so a name is taken from the moment it is given, long before its file exists: two
// sources that want one name get distinct names, and no output of the batch is replaced by a
// later one of the same batch, whatever the overwrite setting. Nor does an output ever replace a
// source of the batch, converted yet or not: overwriting would destroy a photo still waiting for
// its turn, or put an output in the Trash in the place of its original. Thread-safe.
class OutputNameClaims {
public:
    // The batch's sources, before any name is given: their names are never given out, and the
    // files they are now never replaced, under whatever name a folder reaches them (a link, a
    // letter case that the volume ignores).
    void reserveSources(const QStringList& paths);
    // Claims path unless it, or a name the file system cannot tell from it, is claimed already
    // or names a source of the batch.
    bool tryClaim(const QString& path);

private:
    bool takenLocked(const QString& path) const;

    mutable std::mutex mutex_;
    QSet<QString> paths_;                       // the names given out and the sources' names
    QSet<QString> folded_;                      // the same paths in lower case
    QSet<QPair<quint64, quint64>> sourceFiles_; // device and inode of each source there at the start
};

// The output file for source with extension (leading "."). The base folder is the source's
// folder or outputFolder; the sub-folder is created when missing, and one that is a symbolic
// link (or no folder) fails the file with that reason, so no output leaves the chosen folder.
// An existing file is replaced only with overwriting on and never when it is the source itself;
// otherwise base + "_1", "_2", ... + extension, the first name that is free. With claims, a
// name claimed there, and a source of the batch, count as taken and never replaceable, and the
// result is claimed before it is returned.
NamingResult CreateOutputFile(const EngineSettings& s, const QString& outputFolder, const QString& sourcePath,
                              const QString& extension, OutputNameClaims* claims = nullptr);

} // namespace engine
