#pragma once
// What a preview render is asked with, read on the GUI thread: the settings window's controls
// copied into the engine's settings the way the batch start copies them (the window's list of
// engine sources), the app-wide values a file's conversion reads, and the OFF/ON switch.

#include "preview/PreviewRender.h"

class SettingsWindow;

namespace preview {

// The engine's settings from the window; fields whose control is missing keep the window's
// defaults. Without a window: the defaults.
engine::EngineSettings settingsSnapshot(const SettingsWindow* window);

// A request for the file at path with the settings as they stand now.
PreviewRequest currentRequest(const QString& path);

} // namespace preview
