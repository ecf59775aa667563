/*
 * Paints a filled box with a two-coloured border; each setter stores its value and requests a
 * repaint.
 */
#include "settings/Rectangle.h"

#include <QPainter>

Rectangle::Rectangle(QWidget* parent) : Canvas(parent) {}

void Rectangle::setFillColor(const QColor& c) {
    fillColor_ = c;
    update();
}

void Rectangle::setBorderWidth(int w) {
    borderWidth_ = qMax(0, w);
    update();
}

void Rectangle::setTopLeftColor(const QColor& c) {
    topLeftColor_ = c;
    update();
}

void Rectangle::setBottomRightColor(const QColor& c) {
    bottomRightColor_ = c;
    update();
}

void Rectangle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The border is at most half the shorter side: width 5 in a 20 by 6 box becomes 3.
    const int w = width(), h = height(), b = qMin(borderWidth_, qMin(w, h) / 2);
    p.fillRect(rect(), fillColor_);
    if (b <= 0) return;
    p.fillRect(QRect(0, 0, w, b), topLeftColor_);
    p.fillRect(QRect(0, 0, b, h), topLeftColor_);
    // Drawn last, so this colour wins in the shared corners.
    p.fillRect(QRect(0, h - b, w, b), bottomRightColor_);
    p.fillRect(QRect(w - b, 0, b, h), bottomRightColor_);
}
