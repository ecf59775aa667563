/*
 * Works out the preview window's size and position and the rectangle its picture is drawn in,
 * keeping no state. placeBeside takes its side from freeSide and then clamps the corner to the
 * screen. QRect's right() and bottom() name the last pixel inside, hence the ones added and
 * subtracted here.
 */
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
        // The height must be scaled before w is overwritten, as it uses the old width.
        h = h / w * kWidest;
        w = kWidest;
    }
    // For example, 1600 x 900 is now 800 x 450; with 600 x 600 available f is 0.75, giving 600 x
    // 337 after truncation.
    if (!available.isEmpty() && (w > available.width() || h > available.height())) {
        const double f = std::min(available.width() / w, available.height() / h);
        w *= f;
        h *= f;
    }
    // Applied last, so the minimum wins even over the available area.
    return QSize(std::max(minimum.width(), int(w)), std::max(minimum.height(), int(h)));
}

QRect freeSide(QRect beside, QSize wanted, QRect screen, int gap) {
    const QRect right(QPoint(beside.right() + 1 + gap, screen.top()), screen.bottomRight());
    const QRect left(screen.topLeft(), QPoint(beside.left() - 1 - gap, screen.bottom()));
    // With a screen ending at pixel 1919, beside ending at 999 and a gap of 8, the right side
    // starts at 1008 and is 912 wide.
    const int rightWidth = std::max(0, screen.right() - right.left() + 1);
    const int leftWidth = std::max(0, left.right() - screen.left() + 1);
    if (rightWidth >= wanted.width()) return right;
    if (leftWidth >= wanted.width()) return left;
    if (rightWidth == 0 && leftWidth == 0) return screen;
    return rightWidth >= leftWidth ? right : left;
}

QPoint placeBeside(QRect beside, QSize frame, QRect screen, int gap) {
    const QRect side = freeSide(beside, frame, screen, gap);
    // Against the settings window: at the side's left edge on the right, its right edge on the left.
    int x = side.left() > beside.left() ? side.left() : side.right() + 1 - frame.width();
    x = std::max(x, screen.left());
    int y = std::min(beside.top(), screen.bottom() + 1 - frame.height());
    // Clamped to the top last, so a frame taller than the screen runs off the bottom.
    y = std::max(y, screen.top());
    return QPoint(x, y);
}

QRect fittedRect(QSize picture, QSize canvas) {
    if (picture.isEmpty() || canvas.isEmpty()) return {};
    const double f =
        std::min(double(canvas.width()) / picture.width(), double(canvas.height()) / picture.height());
    // At least one pixel, so a very thin picture does not round away to nothing.
    int w = std::max(1, int(std::lround(picture.width() * f)));
    int h = std::max(1, int(std::lround(picture.height() * f)));
    // A picture rendered for this canvas is drawn at its own size: scaling it by a pixel would
    // only blur it.
    if (std::abs(w - picture.width()) <= 1 && std::abs(h - picture.height()) <= 1 &&
        picture.width() <= canvas.width() && picture.height() <= canvas.height()) {
        w = picture.width();
        h = picture.height();
    }
    return QRect((canvas.width() - w) / 2, (canvas.height() - h) / 2, w, h);
}

} // namespace preview
