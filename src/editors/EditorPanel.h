#pragma once
// What the two editor windows share as windows: the floating HUD panel they are (title, close and
// minimise buttons, resizable from 64 x 64, destroyed when closed), its dark background, the picture
// stretched over a canvas, and the message that a picture cannot be shown. GUI thread only.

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

// Tells the user that the picture at path cannot be shown for `purpose` ("cropping") and why.
void reportPicture(const QString& path, const QString& purpose, const QString& error);

} // namespace editors
