#pragma once
// How large an editor window is and where it opens: pure functions of sizes and rectangles, so the
// rules are tested without a screen. An editor's client area is a canvas as wide as the window
// that keeps the picture's proportions, plus a strip above it (the crop editor's labels and check
// box); its frame fits the screen's free area and keeps off the settings window and, where there
// is room, the live preview.

#include <QMargins>
#include <QRect>
#include <QSize>

#include <functional>

namespace editors {

// The strip above an editor's canvas: its height at each window width (higher where the window is
// too narrow for its controls in one band), and the narrowest width that shows every control of
// the editor whole.
struct Strip {
    std::function<int(int width)> height; // none: no strip
    int minimumWidth = 64;

    int at(int width) const { return height ? height(width) : 0; }
    static Strip none() { return {}; }
};

// The client size for a picture of aspect `ratio` (width / height): the canvas `preferredWidth`
// wide, or narrower where `room` (a client size) asks, its height following by the ratio, plus
// the strip. Invalid when not even the strip's minimum width (at least 64) fits or there is no
// ratio.
QSize fittedClientSize(double ratio, const Strip& strip, int preferredWidth, QSize room);

// The widest width up to `width` whose client size (canvas height by the ratio plus the strip)
// fits `room`, never below the strip's minimum width; `width` itself when there is no ratio or
// room.
int widthWithin(int width, double ratio, const Strip& strip, QSize room);

// The client size of an editor `width` wide: the canvas by the ratio plus the strip.
QSize clientSizeAt(int width, double ratio, const Strip& strip);

struct EditorRoom {
    QRect area;     // the screen's available area
    QMargins frame; // the window manager's frame around a client area
    QRect settings; // the settings window's frame; null when it is not shown
    QRect preview;  // the live preview's frame; null when it is not shown
    double ratio = 0;
    Strip strip;
    int preferredWidth = 600;
};

// The narrowest canvas an editor beside the settings window opens with: narrower, it takes the
// whole area and covers the settings window as little as it can.
constexpr int kUsefulCanvas = 300;

// The client rectangle an editor opens at: the largest fitted size in a part of the area clear
// of the settings window and the preview when that gives a useful canvas (kUsefulCanvas wide, or
// the preferred width when that is less), else clear of the settings window alone; placed as near
// to the settings window as that part allows, level with its top. Without a useful canvas beside
// the settings window either, the editor is fitted into the whole area against the side where the
// settings window leaves more room; with no settings window shown, centred.
QRect placeEditor(const EditorRoom& room);

} // namespace editors
