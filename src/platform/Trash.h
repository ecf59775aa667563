#pragma once
// Moving files into the freedesktop Trash, with a truthful answer. Safe on any thread.
// On success the item sits in a trash's files/ folder with its .trashinfo beside it in info/.
// On failure the item is where it was (an item that was misplaced is moved back) and reason
// says why in words a user can read.

#include "platform/FileRef.h"

#include <QString>

namespace platform {

// Moves item (a file or a folder) to the user's trash (or the trash of the volume it lies on,
// where the system provides one). inTrash receives its new place.
bool moveToTrash(const FileRef& item, QString* reason = nullptr, FileRef* inTrash = nullptr);

} // namespace platform
