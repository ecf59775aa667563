/*
 * Gives the HUD controls their text drawing, picture scaling, row lookup and timed event loop.
 * Captions are condensed first and elided only if that is not enough. Rows count from 0 in rowAt
 * and from 1 in nthField, and an index outside them gives an empty string.
 */
#include "widgets/HUDStyle.h"

#include <QEventLoop>
#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

#include <climits>
#include <cmath>

namespace hud {

QFont font(int pixelSize) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

QColor captionColor(bool enabled) {
    return enabled ? QColor(240, 240, 240) : QColor(140, 140, 140);
}

void drawCondensed(QPainter& painter, int x, int baseline, int wrapWidth, const QString& text) {
    if (text.isEmpty()) return;
    if (wrapWidth <= 0) {
        painter.drawText(QPoint(x, baseline), text);
        return;
    }
    const QFont before = painter.font();
    // Set before fontMetrics() is read, so the elision measures the font actually drawn; the
    // caller's font is put back afterwards.
    painter.setFont(fittingFont(before, text, wrapWidth));
    painter.drawText(QPoint(x, baseline), painter.fontMetrics().elidedText(text, Qt::ElideRight, wrapWidth));
    painter.setFont(before);
}

QFont fittingFont(const QFont& font, const QString& text, int width) {
    if (QFontMetrics(font).horizontalAdvance(text) <= width) return font;
    QFont condensed = font;
    condensed.setStretch(QFont::Condensed);
    return condensed;
}

void runEventLoopFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // Held-back input is not lost: it is delivered after this loop ends, so a quick mouse-up still
    // reaches the control.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

int countFields(const QString& rows) {
    if (rows.isEmpty()) return 0;
    return int(rows.count(QLatin1Char('\r'))) + 1;
}

QString nthField(const QString& rows, int n) {
    if (n < 1 || rows.isEmpty()) return {};
    const QStringList fields = rows.split(QLatin1Char('\r'));
    return n <= fields.size() ? fields.at(n - 1) : QString();
}

QString rowAt(const QString& rows, int index) {
    // index + 1 would overflow at INT_MAX: test the range before counting from 1.
    if (index < 0 || index >= countFields(rows)) return {};
    return nthField(rows, index + 1);
}

void drawPiece(QPainter& painter, int x, int height, const QImage& piece) {
    if (piece.isNull() || height <= 0) return;
    if (piece.height() == height)
        painter.drawImage(x, 0, piece);
    else
        painter.drawImage(QRect(x, 0, piece.width(), height), piece);
}

int captionBaseline(int height) {
    // Height 15 gives 10.5, which drops to 10.
    return truncToInt(height / 2.0 + 3.0);
}

int truncToInt(double v) {
    // NaN would fail both range tests below, and converting it to int is undefined, so it is
    // handled first.
    if (std::isnan(v)) return 0;
    if (v >= double(INT_MAX)) return INT_MAX;
    if (v <= double(INT_MIN)) return INT_MIN;
    return int(v);
}

} // namespace hud
