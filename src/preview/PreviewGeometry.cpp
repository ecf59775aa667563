#include "preview/PreviewGeometry.h"

#include <algorithm>
#include <cmath>

namespace preview {

namespace {
constexpr int kWidest = 800;
}

QSize windowSizeFor(QSize picture, QSize available, QSize minimum) {
    if (picture.isEmpty()) return minimum;
    double w = picture.width(), h = picture.height();
    if (w > kWidest) {
        h = h / w * kWidest;
        w = kWidest;
    }
    if (!available.isEmpty() && (w > available.width() || h > available.height())) {
        const double f = std::min(available.width() / w, available.height() / h);
        w *= f;
        h *= f;
    }
    return QSize(std::max(minimum.width(), int(w)), std::max(minimum.height(), int(h)));
}

QPoint placeBeside(QRect beside, QSize frame, QRect screen, int gap) {
    int x = beside.right() + 1 + gap;
    if (x + frame.width() > screen.right() + 1) {
        x = beside.left() - gap - frame.width();
        if (x < screen.left()) x = screen.right() + 1 - frame.width();
    }
    x = std::max(x, screen.left());
    int y = std::min(beside.top(), screen.bottom() + 1 - frame.height());
    y = std::max(y, screen.top());
    return QPoint(x, y);
}

QRect fittedRect(QSize picture, QSize canvas) {
    if (picture.isEmpty() || canvas.isEmpty()) return {};
    const double f =
        std::min(double(canvas.width()) / picture.width(), double(canvas.height()) / picture.height());
    const int w = std::max(1, int(std::lround(picture.width() * f)));
    const int h = std::max(1, int(std::lround(picture.height() * f)));
    return QRect((canvas.width() - w) / 2, (canvas.height() - h) / 2, w, h);
}

} // namespace preview
