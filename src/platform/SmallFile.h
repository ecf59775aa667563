#pragma once
// The program's own small files (its preference files), read whole only when their name leads to
// a regular file of a bounded size, and cleared for a rewrite when it leads to something else: a
// name linked to /dev/zero, a FIFO nobody writes or a file of hundreds of megabytes must neither
// hang the program nor swamp its memory. Any thread. Failure: nothing read, nothing reported.

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Ample for a preference file.
inline constexpr qint64 kSettingsFileLimit = qint64(1) << 20;

// The bytes of the file path leads to (links followed) when that is a regular file of at most
// limit bytes; nothing when it is missing, unreadable, larger, or anything but a regular file. What
// is not a regular file is never opened, so nothing here waits on a writer or a device.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit = kSettingsFileLimit);

// Makes way for a file to be written at path by a rename: removes the name itself when it is a
// FIFO, a socket or a device, or a link to one of those (never what a link leads to). True when
// path is then free, a regular file or a link to one (or to nothing yet); false for a folder or
// when the name could not be removed.
bool clearForFile(const QString& path);

} // namespace platform
