#include "widgets/HUDLine.h"

#include "widgets/HUDStyle.h"

#include <QPainter>

HUDLine::HUDLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void HUDLine::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0) return;
    QPainter painter(this);
    // Drop the fraction toward zero; from a height of 2 on y2 = y + 1, and a 1-pixel line is grey only.
    const int y = hud::truncToInt(h / 2.0 - 1.0);
    const int y2 = hud::truncToInt(h / 2.0);
    painter.fillRect(QRect(0, y, w, 1), Qt::black);
    painter.fillRect(QRect(0, y2, w, 1), QColor(90, 90, 90));
}
