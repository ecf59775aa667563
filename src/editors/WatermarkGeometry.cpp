#include "editors/WatermarkGeometry.h"

#include "platform/Numbers.h"

#include <algorithm>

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
    const int h = Int(w * r);
    return {std::max(1, w), std::max(1, h)};
}

} // namespace editors
