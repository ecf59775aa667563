#pragma once
// Shared look and helpers of the HUD controls: the font, the caption colours, condensed text and the
// short event-loop run that shows a press flash. GUI thread only.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

class QPainter;

namespace hud {

// Pixel sizes: the controls were laid out for 72-DPI points, which are pixels here.
constexpr int kDefaultTextPixelSize = 11; // the graphics context's default text of the canvases
constexpr int kPopupTextPixelSize = 10;

// DejaVu Sans at a pixel size; set explicitly so headless and desktop runs measure alike.
QFont font(int pixelSize = kDefaultTextPixelSize);

// Caption colour: RGB 240 enabled, RGB 140 disabled.
QColor captionColor(bool enabled);

// Draws text at a baseline; with wrapWidth > 0 a wider text is first set condensed and, if it is
// still too wide, shortened on one line.
void drawCondensed(QPainter& painter, int x, int baseline, int wrapWidth, const QString& text);
// The font drawCondensed sets text in: font itself when the text fits width, else its condensed form.
QFont fittingFont(const QFont& font, const QString& text, int width);

// Runs the event loop for ms milliseconds with user input held back, so a pushed look gets painted
// without letting another click re-enter the control.
void runEventLoopFor(int ms);

// Carriage-return separated fields: the empty text holds none; "a\r" holds two.
int countFields(const QString& rows);
// Field n counted from 1; empty when n is not a field number.
QString nthField(const QString& rows, int n);
// Row index counted from 0 (field index + 1); empty for any index outside the rows, INT_MAX included.
QString rowAt(const QString& rows, int index);

// Draws a bundle picture stretched to height (its own width kept), so art made 20 high fits a
// control of any height with its bottom border. A null picture draws nothing.
void drawPiece(QPainter& painter, int x, int height, const QImage& piece);
// Caption baseline for a control of this height: 13 at the art's own 20.
int captionBaseline(int height);

// Real to whole number, dropping the fraction (toward zero); NaN gives 0, out of range saturates.
int truncToInt(double v);

} // namespace hud
