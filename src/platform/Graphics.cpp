/*
 * Draws pictures, text and simple shapes on a QImage through one QPainter that stays open for the
 * object's lifetime. Each setter stores its value and passes it to the painter at once, so a
 * change counts for whatever is drawn next; font name and size both go through applyFont. Text is
 * measured with the painter's current font against the same image, so measuring and drawing share
 * one font and resolution.
 */
#include "platform/Graphics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr double kDefaultTextSize = 12.0;
}

Graphics::Graphics(QImage& target) : target_(target), painter_(&target) {
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                            QPainter::SmoothPixmapTransform);
    painter_.setPen(color_);
    applyFont();
}

Graphics::~Graphics() {
    if (painter_.isActive()) painter_.end();
}

void Graphics::setForeColor(const QColor& c) {
    color_ = c;
    painter_.setPen(color_);
}

void Graphics::setTextFont(const QString& name) {
    fontName_ = name;
    applyFont();
}

void Graphics::setTextSize(double pixels) {
    // Zero, negative, NaN and infinite sizes fall back to 12 pixels, because the font needs a
    // positive finite size.
    size_ = (pixels > 0 && std::isfinite(pixels)) ? pixels : kDefaultTextSize;
    applyFont();
}

void Graphics::setTransparency(double t) {
    // NaN and infinity become 0, opaque, before the clamp, since a clamp does not filter out NaN;
    // 25 gives an opacity of 0.75.
    transparency_ = std::isfinite(t) ? std::clamp(t, 0.0, 100.0) : 0.0;
    painter_.setOpacity(1.0 - transparency_ / 100.0);
}

void Graphics::applyFont() {
    QFont font = (fontName_.isEmpty() || fontName_.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
                     ? QFontDatabase::systemFont(QFontDatabase::GeneralFont)
                     : QFont(fontName_);
    // Point size from pixels at the picture's own resolution, so fractional sizes survive
    // (QFont::setPixelSize takes whole pixels only).
    const int dpi = target_.logicalDpiY() > 0 ? target_.logicalDpiY() : 96;
    // At 96 DPI the default 12 pixels become 12 * 72 / 96 = 9 points.
    font.setPointSizeF(size_ * 72.0 / dpi);
    painter_.setFont(font);
}

void Graphics::drawPicture(const QImage& pic, int x, int y) {
    if (!pic.isNull()) painter_.drawImage(QPoint(x, y), pic);
}

void Graphics::drawPicture(const QImage& pic, int x, int y, int destW, int destH, int srcX, int srcY,
                           int srcW, int srcH) {
    if (pic.isNull() || destW <= 0 || destH <= 0 || srcW <= 0 || srcH <= 0) return;
    painter_.drawImage(QRect(x, y, destW, destH), pic, QRect(srcX, srcY, srcW, srcH));
}

void Graphics::drawString(const QString& text, double x, double y) {
    // painter() hands out the painter itself, so a caller may have left another pen in it, and
    // text takes the pen's colour.
    painter_.setPen(color_);
    painter_.drawText(QPointF(x, y), text);
}

double Graphics::stringWidth(const QString& text) const {
    return QFontMetricsF(painter_.font(), &target_).horizontalAdvance(text);
}

double Graphics::stringHeight(const QString& text, double wrapWidth) const {
    const QFontMetricsF fm(painter_.font(), &target_);
    if (wrapWidth <= 0) {
        // height() covers the first line and lineSpacing() each further one; a line end that
        // closes the text counts as one more, empty line.
        const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
        return fm.height() + double(lines - 1) * fm.lineSpacing();
    }
    return fm.boundingRect(QRectF(0, 0, wrapWidth, 1e6), Qt::TextWordWrap, text).height();
}

double Graphics::textAscent() const {
    return QFontMetricsF(painter_.font(), &target_).ascent();
}

double Graphics::textHeight() const {
    return QFontMetricsF(painter_.font(), &target_).height();
}

void Graphics::fillRect(int x, int y, int w, int h) {
    if (w > 0 && h > 0) painter_.fillRect(QRect(x, y, w, h), color_);
}

void Graphics::drawRect(int x, int y, int w, int h) {
    if (w <= 0 || h <= 0) return;
    if (w <= 2 || h <= 2) { // an outline that thin has no inside
        fillRect(x, y, w, h);
        return;
    }
    // The pen, brush and antialiasing changes are local: without save and restore they would carry
    // over into later drawing.
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(QPen(color_, 0)); // cosmetic one-pixel pen
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRect(x, y, w - 1, h - 1)); // Qt's outline covers w pixels for width w - 1
    painter_.restore();
}

void Graphics::drawLine(int x1, int y1, int x2, int y2) {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setPen(QPen(color_, 0));
    painter_.drawLine(x1, y1, x2, y2);
    painter_.restore();
}

} // namespace platform
