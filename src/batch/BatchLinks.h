#pragma once
// Start-up wiring of batch control into the windows around it: the settings window's Save tab
// opens the preset-name dialog. Call once at start-up, before the settings window is used.
// GUI thread only.

namespace batch {
void installLinks();
} // namespace batch
