#pragma once
// Where the preview window goes and how large it is: pure functions of sizes and rectangles, so
// the rules are tested without a screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace preview {

// The window's inner size for a shown picture: its own size up to 800 pixels wide, wider ones
// 800 wide with the height following; then, when that does not fit `available` (the screen's
// free area less the window's frame), shrunk into it keeping the aspect; never below `minimum`.
QSize windowSizeFor(QSize picture, QSize available, QSize minimum = QSize(64, 64));

// The part of the screen area `screen` beside the settings window's frame `beside` that the
// preview goes in, `gap` away from it, the screen's whole height: its right side when a frame
// `wanted` wide fits there, else its left side when it fits there, else the wider side. The
// whole screen when neither side has any room.
QRect freeSide(QRect beside, QSize wanted, QRect screen, int gap = 8);

// The top-left corner of a window frame of `frame` size beside the settings window's frame
// `beside`, on the screen area `screen`: in its free side (freeSide), against the settings
// window, its top level with the settings window's, moved up as far as needed to stay on the
// screen. A frame sized to the free side never covers the settings window.
QPoint placeBeside(QRect beside, QSize frame, QRect screen, int gap = 8);

// The rectangle a picture is drawn in on a canvas: as large as fits, keeping its aspect, centred;
// at its own size when that is within a pixel of it.
QRect fittedRect(QSize picture, QSize canvas);

} // namespace preview
