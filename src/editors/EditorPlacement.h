#pragma once
// How large an editor window is and where it opens: pure functions of sizes and rectangles, so the
// rules are tested without a screen. An editor's client area is a canvas that keeps the picture's
// proportions, plus a strip of `strip` pixels above it (the crop editor's labels); it fits the
// screen's free area and keeps off the settings window and, where there is room, the live preview.

#include <QMargins>
#include <QRect>
#include <QSize>

namespace editors {

// The client size for a picture of aspect `ratio` (width / height): the canvas `preferredWidth`
// wide, or narrower where `room` (a client size) asks, its height following by the ratio, plus
// the strip. Invalid when not even a 64-pixel canvas fits or there is no ratio.
QSize fittedClientSize(double ratio, int strip, int preferredWidth, QSize room);

// The widest canvas width up to `width` whose client size (height by the ratio plus the strip)
// fits `room`; `width` itself when there is no ratio or room.
int widthWithin(int width, double ratio, int strip, QSize room);

struct EditorRoom {
    QRect area;     // the screen's available area
    QMargins frame; // the window manager's frame around a client area
    QRect settings; // the settings window's frame; null when it is not shown
    QRect preview;  // the live preview's frame; null when it is not shown
    double ratio = 0;
    int strip = 0;
    int preferredWidth = 600;
};

// The client rectangle an editor opens at: the largest fitted size in a part of the area clear
// of the settings window and the preview when that gives a useful canvas (320 pixels wide, or the
// preferred width when that is less), else clear of the settings window alone; placed as near to
// the settings window as that part allows, level with its top. Without a useful canvas beside the
// settings window either, the editor is fitted into the whole area against the side where the
// settings window leaves more room; with no settings window shown, centred.
QRect placeEditor(const EditorRoom& room);

} // namespace editors
