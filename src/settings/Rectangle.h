#pragma once
// Rectangle: a filled box with a border, here the watermark text's colour swatch. FillColor is the
// colour (also the Qt property "FillColor", which the batch start reads); the border is
// BorderWidth wide, drawn in TopLeftColor along the top and left and BottomRightColor along the
// bottom and right. It paints itself; its presses reach the MouseDown and MouseUp handlers it has
// as a Canvas. GUI thread only.

#include "settings/Canvas.h"

#include <QColor>

class Rectangle : public Canvas {
    Q_OBJECT
    Q_PROPERTY(QColor FillColor READ FillColor WRITE setFillColor)
public:
    explicit Rectangle(QWidget* parent = nullptr);

    QColor FillColor() const { return fillColor_; }
    void setFillColor(const QColor& c);
    int BorderWidth() const { return borderWidth_; }
    void setBorderWidth(int w);
    QColor TopLeftColor() const { return topLeftColor_; }
    void setTopLeftColor(const QColor& c);
    QColor BottomRightColor() const { return bottomRightColor_; }
    void setBottomRightColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fillColor_{Qt::white};
    QColor topLeftColor_{Qt::black};
    QColor bottomRightColor_{Qt::black};
    int borderWidth_ = 1;
};
