#pragma once
// The framework's special folders in their Linux places. Each call reads the environment anew
// (HOME, XDG_*), so tests may point them elsewhere. Safe on any thread. A folder that cannot be
// determined or created comes back as a null FileRef.

#include "platform/FileRef.h"

namespace platform::SpecialFolder {

// $XDG_CONFIG_HOME or ~/.config, created when missing.
FileRef Preferences();
// $XDG_DATA_HOME or ~/.local/share, created when missing.
FileRef ApplicationSupport();
// The user's pictures folder (xdg-user-dirs, else ~/Pictures), created when missing.
FileRef Pictures();
// The user's documents folder; not created.
FileRef Documents();
FileRef Home();
// The home trash of the freedesktop Trash ($XDG_DATA_HOME/Trash); not created here (Trash.h
// does that when it moves something in).
FileRef Trash();
// A private folder of this process (mode 0700), removed with its contents when the process ends.
FileRef Temporary();

} // namespace platform::SpecialFolder
