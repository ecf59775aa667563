/*
 * Converts a watermark corner between canvas pixels, picture pixels and percent texts, keeping no
 * state. A drag goes from watermarkDragTo through pictureEdge to textForEdge; a rebuild comes back
 * through edgeFromText and canvasEdge. Both text directions rest on the engine's own
 * watermarkPosition.
 */
#include "editors/WatermarkGeometry.h"

#include "engine/PictureSteps.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace editors {

int positionFromPercent(double percent, int side) {
    return Int(percent / 100 * side);
}

double percentOf(int position, int side) {
    return side > 0 ? double(position) / side * 100 : 0;
}

QString percentText(double percent) {
    return platform::Format(percent, QStringLiteral("00.00"));
}

long long pictureEdge(int canvasEdge, int canvasSide, int shownSide, int pictureSide, int ownSide) {
    if (canvasSide <= 0) return 0;
    const long long spanCanvas = (long long)canvasSide - shownSide,
                    spanPicture = (long long)pictureSide - ownSide;
    // Canvas 628 with 63 shown and picture 3000 with 300 own give spans 565 and 2700, so edge 565
    // maps to 2700, flush; the plain ratio 3000 / 628 would give 2699. A span of zero or less
    // cannot serve as a scale.
    const double k = spanCanvas > 0 && spanPicture > 0 ? double(spanPicture) / spanCanvas
                                                       : double(pictureSide) / canvasSide;
    return std::llround(canvasEdge * k);
}

int canvasEdge(long long pictureEdge, int canvasSide, int shownSide, int pictureSide, int ownSide) {
    if (pictureSide <= 0) return 0;
    const long long spanCanvas = (long long)canvasSide - shownSide,
                    spanPicture = (long long)pictureSide - ownSide;
    const double k = spanCanvas > 0 && spanPicture > 0 ? double(spanCanvas) / spanPicture
                                                       : double(canvasSide) / pictureSide;
    return Int(pictureEdge * k);
}

long long edgeFromText(const QString& text, int pictureSide) {
    // The engine's own reading of a custom position.
    engine::EngineSettings s;
    // One side serves as both width and height and the text goes in as the left position, so the
    // same call answers for either axis.
    s.VideoWatermarkPos = 0;
    s.WatermarkPosLeft = text;
    const auto at = engine::watermarkPosition(s, pictureSide, pictureSide, 0, 0, 0);
    return at ? at->x() : 0;
}

QString textForEdge(long long edge, int pictureSide) {
    if (pictureSide <= 0) return percentText(0);
    // Edge 1 of 3000 is 0.033 percent: "00.03" reads as pixel 0, "00.04" as 1.2 and so as pixel 1,
    // which makes it the text wanted.
    const double exact = double(edge) / pictureSide * 100;
    // The engine drops the fraction of its pixel: of the two-decimal texts around the exact
    // percent, the one it reads as this edge, else the nearest.
    return textReadAs(edge, exact, percentText,
                      [pictureSide](const QString& text) { return edgeFromText(text, pictureSide); });
}

bool watermarkHit(QPoint corner, QSize watermark, int x, int y) {
    if (watermark.isEmpty()) return false;
    const long long X = corner.x(), Y = corner.y();
    return X < x && Y < y && x < X + watermark.width() && y < Y + watermark.height();
}

std::optional<QPoint> watermarkDragTo(QPoint grip, int x, int y, int canvasWidth) {
    const long long left = (long long)x + grip.x();
    if (left >= canvasWidth) return std::nullopt;
    return QPoint(x + grip.x(), y + grip.y());
}

QSize shownWatermarkSize(QSize watermark, const EditorGeometry& g) {
    if (watermark.isEmpty() || !g.valid()) return {};
    const double r = double(watermark.height()) / watermark.width();
    const int w = Int(double(g.canvas.width()) / g.picture.width() * watermark.width());
    // Taken from the width already made whole, so the proportions follow what is drawn: 300 x 150
    // on a 3000 wide picture and a 600 wide canvas gives 60 x 30.
    const int h = Int(w * r);
    return {std::max(1, w), std::max(1, h)};
}

} // namespace editors
