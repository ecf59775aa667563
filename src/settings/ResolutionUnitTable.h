#pragma once
// The resolution-unit table: for each pair of resize mode (encodeResolution: 1 Scale, 2 Crop,
// 3 Scale to Fit) and unit (encodeUnit: 0 Pixels, 1 Percentage, 2 Inch, 3 mm, 4 cm), the state of
// the controls below the two popups: the page of PagePanel4, Edit Cropping and the Fixed boxes,
// the masks and default texts of the size or crop fields and their unit labels. The resize-mode
// handler and the unit handler each have a row per cell; a handler applies the first row whose
// mode and unit match, writing in the order the row's mode prescribes. Indexes that match no row
// (mode 0, -1, past the last row) change nothing; the resize-mode handler also switches the whole
// group off for mode 0. GUI thread only.

#include <span>

class SettingsWindow;

namespace settings {

struct ResolutionCell {
    int mode;
    int unit;
    // Masks of encodeWidth and encodeHeight ("" takes any text).
    const char* sizeMask;
    // Default texts of encodeWidth and encodeHeight; null: the reference image's size, and only
    // into an empty field (the resize-mode handler's Scale with Pixels).
    const char* width;
    const char* height;
    // Unit labels of the size fields (Label16, Label33) or of the crop fields.
    const char* unitLabel;
    // Masks of the four crop fields (unit handler, Crop rows); null: left as they are.
    const char* cropMask;
    // Default texts of crop left, top, width and height (Crop rows).
    const char* crop[4];
};

// The rows of each handler, in the order they are tried.
std::span<const ResolutionCell> resolutionCells();
std::span<const ResolutionCell> unitCells();
// The first row of cells for (mode, unit), or null.
const ResolutionCell* findCell(std::span<const ResolutionCell> cells, int mode, int unit);

// encodeResolution_Change and encodeUnit_Change.
void applyResolutionChange(SettingsWindow& w);
void applyUnitChange(SettingsWindow& w);

} // namespace settings
