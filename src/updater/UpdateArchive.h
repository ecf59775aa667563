#pragma once
// Unpacks a downloaded update (a zip archive) into a new folder, refusing anything that could
// reach outside it or fill the disk. Any thread (no Qt objects are shared).
//
// Refused, with nothing left behind: an entry named with a ".." part or an absolute path, a
// link whose target is absolute or leads out of the folder, a hard link, a device, pipe or
// socket, more entries than limits.maxEntries, more unpacked bytes than limits.maxBytes (counted
// as written, whatever the archive declares), and an archive libarchive cannot read. Entries
// under "__MACOSX/" are skipped. Set-id bits are dropped; nothing is written through a link.
//
// Failed, with nothing left behind either: any write the disk does not take whole (a full disk,
// a file-size limit), a damaged entry, and a file whose size on disk differs from the archive's.

#include <QString>

#include <cstdint>

namespace updater {

struct ExtractLimits {
    std::int64_t maxBytes = std::int64_t(512) << 20;
    int maxEntries = 20000;
};

struct ExtractResult {
    bool ok = false;
    QString error; // why the archive was refused, for the log
};

// destination must not exist yet; it is created (mode 0700) and removed again, whatever its depth,
// on refusal or failure.
ExtractResult extractArchive(const QString& archive, const QString& destination,
                             const ExtractLimits& limits = {});

// The MD5 of the whole file as 32 lower-case hexadecimal digits (read in pieces); that of no
// bytes when the file is missing or unreadable.
QString fileMD5(const QString& file);

struct ExtractOutcome {
    QString md5;
    bool signatureMatches = false; // md5 equals the expected signature, letter case aside
    ExtractResult extract;         // tried only when the signature matches
};

// The checksum test and, only when it passes, the unpacking: the work of the extracting stage.
ExtractOutcome verifyAndExtract(const QString& archive, const QString& expectedSignature,
                                const QString& destination, const ExtractLimits& limits = {});

} // namespace updater
