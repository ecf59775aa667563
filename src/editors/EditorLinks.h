#pragma once
// Start-up wiring of the two editors into the settings window: Edit Cropping opens the crop editor,
// Set Pos the watermark-position editor, and the watermark settings re-place the watermark while
// that editor is shown. Call once at start-up, before the settings window is used. GUI thread only.

namespace editors {
void installLinks();
} // namespace editors
