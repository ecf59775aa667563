#pragma once
// The crop editor's rectangle and its mouse editing as pure functions: the rectangle lives in
// canvas pixels (origin top-left, y down), the crop fields hold it in the settings' unit of the
// picture. A press decides what it grabs, each drag step gives the new rectangle brought back onto
// the canvas, the Keep Aspect Ratio box sets the height from the width. Any thread.

#include "editors/EditorGeometry.h"

#include <QRect>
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

// The crop the engine reads from the four field texts (left, top, width, height; each its leading
// number, 0 when none) in `unit` at `dpi`, in pixels of a picture of `picture` size, before it is
// fitted to the picture. nullopt for a unit outside 0..4.
std::optional<QRect> cropPixelsFromFields(QSize picture, const std::array<QString, 4>& fields, int unit,
                                          int dpi);

// The four field texts for a crop in picture pixels: whole pixels, or two decimals in the other
// units, the two-decimal value the engine reads back as that very pixel where there is one (else
// the nearest it can read). nullopt for a unit outside 0..4 (nothing is written). cm reaches only
// multiples of 10 pixels, and inch at D DPI only every D / 100 pixels.
std::optional<std::array<QString, 4>> cropFieldTexts(QSize picture, const QRect& pixels, int unit, int dpi);

// A crop in picture pixels as the canvas shows it (each edge to the nearest canvas pixel), and a
// canvas rectangle in picture pixels (each edge to the nearest picture pixel).
CropRect canvasRect(const EditorGeometry& g, const QRect& pixels);
QRect picturePixels(const EditorGeometry& g, const CropRect& r);

// The labels "Pos X: ", "Pos Y: ", "Width: ", "Height: " with the crop in picture pixels.
std::array<QString, 4> cropLabels(const QRect& pixels);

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

// The Keep Aspect Ratio box switched on: the height follows the width; no ratio, no change. In
// picture pixels, where the ratio is the picture's own.
QRect keptAspect(const QRect& pixels, double pictureAspectRatio);

} // namespace editors
