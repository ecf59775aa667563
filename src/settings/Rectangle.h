#pragma once
// Rectangle: a filled box with a border, here the watermark text's colour swatch. FillColor is the
// colour (also the Qt property "FillColor", which the batch start reads); the border is
// BorderWidth wide, drawn in TopLeftColor along the top and left and BottomRightColor along the
// bottom and right.
//
// MouseDown gets a left press at (x, y); when it returns true the rectangle keeps the press and
// MouseUp gets its release, wherever the pointer is then. GUI thread only; a handler may delete it.

#include <QColor>
#include <QWidget>

#include <functional>

class Rectangle : public QWidget {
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

    std::function<bool(Rectangle&, int x, int y)> MouseDown;
    std::function<void(Rectangle&, int x, int y)> MouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor fillColor_{Qt::white};
    QColor topLeftColor_{Qt::black};
    QColor bottomRightColor_{Qt::black};
    int borderWidth_ = 1;
    bool pressed_ = false;
};
