#pragma once
// The watermark-position editor's placement as pure functions: the watermark's top-left corner on
// the canvas in canvas pixels, its position in percent of the canvas (which, the picture being
// stretched over the whole canvas, is the percent of the picture the settings mean), the hit test
// and the drag step. Any thread.

#include "editors/EditorGeometry.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace editors {

// The canvas pixel of a percent position along a side, and the percent of a canvas pixel.
int positionFromPercent(double percent, int side);
double percentOf(int position, int side);
// A position field's text: two decimals, at least two digits before the point ("01.00").
QString percentText(double percent);

// A press hits the watermark only strictly inside it: not on its first column or row, not on the
// column or row just past it. An empty watermark is never hit.
bool watermarkHit(QPoint corner, QSize watermark, int x, int y);

// The corner after a drag step to (x, y) with the grip offset taken at the press (corner less
// press); nullopt when the new left edge would reach or pass the canvas's right edge: that step
// changes nothing. There is no bound on the other sides.
std::optional<QPoint> watermarkDragTo(QPoint grip, int x, int y, int canvasWidth);

// The watermark's size on the canvas: the picture's horizontal scale in both directions, so it
// keeps its proportions; at least one pixel a side.
QSize shownWatermarkSize(QSize watermark, const EditorGeometry& g);

} // namespace editors
