#pragma once
// The watermark-position editor's placement as pure functions: the watermark's top-left corner on
// the canvas in canvas pixels and on the engine's picture in its pixels, the position fields'
// texts (percent of the picture, as the engine reads them), the hit test and the drag step. Any
// thread.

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

// The watermark's edge on the picture (pixels of a side of `pictureSide`, the watermark `ownSide`
// long there) for its edge on the canvas (`canvasSide`, shown `shownSide` long), and back. The
// range the shown watermark moves over on the canvas maps onto the range the engine's moves over
// on the picture, so one dragged flush to an edge is flush in the output too, although the shown
// size is rounded to canvas pixels. Without such a range (a watermark as large as the picture),
// the picture's own scale.
long long pictureEdge(int canvasEdge, int canvasSide, int shownSide, int pictureSide, int ownSide);
int canvasEdge(long long pictureEdge, int canvasSide, int shownSide, int pictureSide, int ownSide);

// The edge the engine places the watermark at for a position field's text (percent of a picture
// side of `pictureSide` pixels), and the field text ("00.00") the engine reads as `edge`, or as
// the nearest edge it can.
long long edgeFromText(const QString& text, int pictureSide);
QString textForEdge(long long edge, int pictureSide);

// A press hits the watermark only strictly inside it: not on its first column or row, not on the
// column or row just past it. An empty watermark is never hit.
bool watermarkHit(QPoint corner, QSize watermark, int x, int y);

// The corner after a drag step to (x, y) with the grip offset taken at the press (corner less
// press); nullopt when the new left edge would reach or pass the canvas's right edge: that step
// changes nothing. There is no bound on the other sides.
std::optional<QPoint> watermarkDragTo(QPoint grip, int x, int y, int canvasWidth);

// The watermark's size on the canvas: the picture's horizontal scale in both directions, so it
// keeps its proportions; at least one pixel a side. g.picture is the engine's picture the
// watermark is stamped on and `watermark` its size there.
QSize shownWatermarkSize(QSize watermark, const EditorGeometry& g);

} // namespace editors
