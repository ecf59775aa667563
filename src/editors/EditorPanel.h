#pragma once
// What the two editor windows share as windows: the floating HUD panel they are (title, close and
// minimise buttons, resizable from 64 x 64, destroyed when closed), its dark background, the picture
// stretched over a canvas, the room on the screen around it, and the message that a picture cannot
// be shown. GUI thread only.

#include "editors/EditorPlacement.h"

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QPainter;
class QWidget;

namespace editors {

void setUpPanel(QWidget& window, const QString& title, QSize size);
void paintPanel(QWidget& window);

// The picture at the canvas's size, kept in `cache` until the size changes.
const QPixmap& stretched(QPixmap& cache, const QImage& picture, QSize canvas);

// The screen's free area around `editor` as the windows stand now: the available area of the
// settings window's screen (else the editor's), the frames of the settings window and the live
// preview while they are shown, and the window manager's frame (the editor's own once it has
// one, else that of the program's other framed windows).
EditorRoom roomAround(const QWidget& editor, double ratio, const Strip& strip, int preferredWidth);
// The client size the screen leaves the editor (its available area less the frame).
QSize clientRoom(const EditorRoom& room);

// Where an editor with a canvas of `ratio` under `strip` first opens.
QRect firstPlacement(const QWidget& editor, double ratio, const Strip& strip);
// The size the editor keeps: as wide as the user asks while the height the ratio gives still
// fits the screen.
QSize keptProportions(const QWidget& editor, double ratio, const Strip& strip);
// The editor's frame kept inside the available area of its screen: narrower, the canvas in
// proportion, where it does not fit, then moved onto the area. For each resize the editor makes
// and once the window manager has framed it; true when it changed the editor's geometry.
bool keepOnScreen(QWidget& editor, double ratio, const Strip& strip);

// Tells the user that the picture at path cannot be shown for `purpose` ("cropping") and why.
void reportPicture(const QString& path, const QString& purpose, const QString& error);

} // namespace editors
