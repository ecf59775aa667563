#pragma once
// The window manager's frame around the program's top-level windows, and keeping a frame on its
// screen. A window's frame is known only once the window manager has framed it, a moment after
// each show (on X11 when it takes the window into its frame; the offscreen platform draws none);
// until then the frame of another of the program's framed windows stands in for it.
//
// Positions: move() places a window's frame (its top-left corner), setGeometry() its client area.
// GUI thread only.

#include <QMargins>
#include <QRect>

#include <functional>

class QWidget;

namespace windowframe {

// The frame around w's client area as the window manager draws it now; null while w is hidden or
// not framed yet.
QMargins margins(const QWidget& w);
// w's frame on the screen: its client area with the frame around it (the client area alone while
// it is not framed). QWidget::frameGeometry() may lag behind it.
QRect frame(const QWidget& w);
// The frame w has or, not framed yet, will most likely get: that of a framed window of the
// program, one as resizable as w where there is one; null when no window is framed.
QMargins expected(const QWidget& w);
// w's frame: as it stands once framed; before that, the expected frame with its top-left corner
// where w's position (pos(), which move() sets) puts it.
QRect expectedFrame(const QWidget& w);

// The available area (the screen less panels and docks) of the screen `frame` lies on most; of the
// screen nearest to it when it lies on none.
QRect availableArea(const QRect& frame);
// The top-left corner that puts `frame` inside `area`, moved as little as possible. A frame wider
// or higher than the area keeps its left or top edge on the area's: the title bar stays reachable.
QPoint movedInside(const QRect& frame, const QRect& area);
// Moves w (never resizes it) so that its frame (expectedFrame) lies inside the available area of
// the screen it is on; true when it moved.
bool keepInside(QWidget& w);

// Calls `framed` each time the window manager has framed w after a show, and when the frame
// changes while w is shown. The watch lives as long as w.
void onFramed(QWidget& w, std::function<void()> framed);

} // namespace windowframe
