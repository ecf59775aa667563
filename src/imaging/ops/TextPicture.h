#pragma once
// One line of text drawn onto a transparent RGBA picture with QPainter, as the text watermark
// needs it: trunc(width of the text) wide, trunc(size x 1.25) high, baseline at trunc(size).
// size is the framework's point size on a 72-DPI picture, i.e. pixels; it is set as a pixel
// size, since a QImage counts 96 DPI.
// Needs a QGuiApplication (fonts come from the platform plugin; headless runs use the
// "offscreen" platform). Any thread once that exists. Null QImage with *error when the text is
// empty, the size is not positive, or a side would fall outside 1..32767.

#include <QColor>
#include <QImage>
#include <QString>

namespace imaging {

// "System" or an empty name gives the application's default UI font.
QString resolveFontFamily(const QString& name);

QImage renderTextPicture(const QString& text, const QString& fontName, double size, const QColor& color,
                         QString* error = nullptr);

} // namespace imaging
