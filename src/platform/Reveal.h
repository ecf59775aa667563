#pragma once
// Showing a file in the file manager. GUI thread only.
// First the freedesktop FileManager1 D-Bus call ShowItems, which selects the file; when that
// is refused or fails, the file's folder is opened with the desktop's default handler. No shell
// is ever involved. The two ways are hooks so tests can watch them without opening anything.

#include "platform/FileRef.h"

#include <QList>
#include <QUrl>

#include <functional>

namespace platform {

struct RevealHooks {
    // Asks the file manager to show items; calls failed() (possibly later, on the GUI thread)
    // when it could not.
    std::function<void(const QList<QUrl>& items, std::function<void()> failed)> showItems;
    // Opens a folder.
    std::function<bool(const QUrl& folder)> openFolder;
};

// Shows file selected in the file manager. Does nothing for a null reference or a file that no
// longer exists.
void revealInFileManager(const FileRef& file);

// The hooks in use; replace them in tests. Restore with defaultRevealHooks().
RevealHooks& revealHooks();
RevealHooks defaultRevealHooks();

} // namespace platform
