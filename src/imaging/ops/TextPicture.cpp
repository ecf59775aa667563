/*
 * Draws one line of text in one colour onto a transparent picture, measuring the text and checking
 * the resulting size before any pixels are allocated.
 */
#include "imaging/ops/TextPicture.h"

#include "imaging/ops/OpSupport.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

#include <cmath>

namespace imaging {

QString resolveFontFamily(const QString& name) {
    if (!name.isEmpty() && name.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0) return name;
    if (qGuiApp) return QGuiApplication::font().family();
    return QStringLiteral("DejaVu Sans");
}

QImage renderTextPicture(const QString& text, const QString& fontName, double size, const QColor& color,
                         QString* error) {
    if (!qGuiApp) {
        if (error)
            *error =
                QStringLiteral("Text needs a QGuiApplication (use the offscreen platform when headless)");
        return {};
    }
    // The negated comparison also catches NaN, and isfinite stops infinity, which could not be
    // converted to the integers below.
    if (text.isEmpty() || !(size > 0) || !std::isfinite(size)) {
        if (error) *error = QStringLiteral("No text or no font size to draw");
        return {};
    }
    QFont font(resolveFontFamily(fontName));
    // A size below 0.5 rounds to 0, which QFont does not accept, so one pixel is the least.
    font.setPixelSize(std::max(1, int(std::lround(size))));
    const double measured = QFontMetricsF(font).horizontalAdvance(text);
    const long long width = (long long)std::trunc(measured);
    // With size 20.7 the font is 21 pixels, the height trunc(25.875) = 25 and the baseline 20. The
    // range check comes before narrowing to int.
    const long long height = (long long)std::trunc(size * 1.25);
    if (!ops::sideInRange(width) || !ops::sideInRange(height)) {
        if (error) *error = ops::sizeError(width, height);
        return {};
    }
    QImage picture(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) {
        if (error)
            *error = QStringLiteral("Not enough memory for a %1 x %2 text picture").arg(width).arg(height);
        return {};
    }
    // A new QImage holds uninitialised memory, so it must be cleared before text is blended onto
    // it.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(0, std::trunc(size)), text);
    p.end();
    return picture;
}

} // namespace imaging
