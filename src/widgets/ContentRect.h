#pragma once

#include <QRect>

#include <optional>

class QWidget;

// Content rectangles: the place and size of a control or a window as one rectangle.
//
// Main thread only. A control's rectangle is its geometry in its parent's coordinates; a
// top-level window's is its client area (no title bar or frame) in screen coordinates with the
// origin top-left. A null widget gives std::nullopt / false and changes nothing.
namespace ContentRect {

std::optional<QRect> read(const QWidget* item);

// Sets the whole rectangle in one step (a window is moved and resized together). Sizes are
// bounded to what a widget can take; a window keeps at least 1 x 1.
bool assign(QWidget* item, const QRect& rect);

} // namespace ContentRect
