#include "widgets/ContentRect.h"

#include <QWidget>

#include <algorithm>

namespace ContentRect {

std::optional<QRect> read(const QWidget* item) {
    if (!item) return std::nullopt;
    // For a top-level widget geometry() is already the client area in screen coordinates.
    return item->geometry();
}

bool assign(QWidget* item, const QRect& rect) {
    if (!item) return false;
    const int minSide = item->isWindow() ? 1 : 0;
    const int width = std::clamp(rect.width(), minSide, QWIDGETSIZE_MAX);
    const int height = std::clamp(rect.height(), minSide, QWIDGETSIZE_MAX);
    item->setGeometry(rect.x(), rect.y(), width, height);
    return true;
}

} // namespace ContentRect
