#pragma once
// The crop editor's rectangle and its mouse editing as pure functions: the rectangle lives in
// canvas pixels (origin top-left, y down), the crop fields hold it in the settings' unit of the
// picture. A press decides what it grabs, each drag step gives the new rectangle brought back onto
// the canvas, the Keep Aspect Ratio box sets the height from the width. Any thread.

#include "editors/EditorGeometry.h"

#include <QString>

#include <array>
#include <optional>

namespace editors {

struct CropRect {
    int X = 0, Y = 0, W = 0, H = 0; // left, top, width, height
    bool operator==(const CropRect&) const = default;
};

// The rows of the unit popup encodeUnit.
enum CropUnit { Pixels = 0, Percent = 1, Inch = 2, Millimetre = 3, Centimetre = 4 };

// The DPI that inch, mm and cm stand for: a DPI of 0 or less counts as 72.
int usableDpi(int dpi);

// The rectangle on the canvas that the four crop field texts (left, top, width, height; each its
// leading number, 0 when none) mean in `unit` at `dpi`. Each value is converted once and then
// rounded to a whole canvas pixel, so a field written by cropFieldTexts reads back as the same
// rectangle. nullopt for a unit outside 0..4 or a geometry without sizes.
std::optional<CropRect> cropRectFromFields(const EditorGeometry& g, const std::array<QString, 4>& fields,
                                           int unit, int dpi);

// The four crop field texts for a rectangle: whole picture pixels, or percent, inch, mm and cm
// rounded to two decimals. nullopt for a unit outside 0..4 (nothing is written).
std::optional<std::array<QString, 4>> cropFieldTexts(const EditorGeometry& g, const CropRect& r, int unit,
                                                     int dpi);

// The labels "Pos X: ", "Pos Y: ", "Width: ", "Height: " with the rectangle in picture pixels:
// as the window opens, the plain real values; while the mouse edits it, whole numbers.
std::array<QString, 4> openingLabels(const EditorGeometry& g, const CropRect& r);
std::array<QString, 4> editingLabels(const EditorGeometry& g, const CropRect& r);

// What a press grabbed, and what the drag steps that follow need of it. The members carry the
// names of the window's press fields; a press fills only those its grab uses.
struct CropPress {
    bool cropmove = false;       // the inside: a move
    bool croprecDrag = false;    // anything: the drag steps change the rectangle
    bool croprecscaleBL = false; // the bottom-left handle
    bool croprecscaleBR = false;
    bool croprecscaleTL = false;
    bool croprecscaleTR = false;
    int mouse_X = 0, mouse_y = 0; // the press
    int pivotX = 0, pivotY = 0;   // the press less the rectangle's left and top
    int recHeight = 0, recLeft = 0, recTop = 0, recwidth = 0;
};

// Tests the handles (10 x 10 inside each corner; only points strictly inside count) in the order
// top-left, bottom-right, top-right, bottom-left, then the inside less a 10-pixel border. Clears
// the grab flags first; true when the press grabbed something.
bool cropPress(CropPress& p, const CropRect& r, int x, int y);

// One drag step to (x, y): the rectangle the grab makes of it, then moved back onto a canvas of
// `canvas`'s size (a side longer than the canvas is cut to it at 0). nullopt when the step changes
// nothing: no grab, or a resize whose mouse is within 15 pixels of the opposite edges.
std::optional<CropRect> cropDragStep(const CropPress& p, const CropRect& r, int x, int y, bool keepRatio,
                                     double pictureAspectRatio, QSize canvas);

// The Keep Aspect Ratio box switched on: the height follows the width; no ratio, no change.
CropRect keptAspect(const CropRect& r, double pictureAspectRatio);

} // namespace editors
