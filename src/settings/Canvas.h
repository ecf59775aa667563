#pragma once
// Canvas: a plain control that its owner paints and clicks through three handlers.
//
// Paint draws the whole control on every repaint. MouseDown gets a left press at (x, y) in the
// canvas; when it returns true the canvas keeps the press and MouseUp gets its release, wherever
// the pointer is then, and MouseDrag every move in between (positions may lie outside the canvas).
// Without MouseDown, or when it returns false, the press goes on to the parent.
// update() stands for the framework's Invalidate. GUI thread only; a handler may delete the canvas.

#include <QWidget>

#include <functional>

class QPainter;

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    std::function<void(Canvas&, QPainter&)> Paint;
    std::function<bool(Canvas&, int x, int y)> MouseDown;
    std::function<void(Canvas&, int x, int y)> MouseUp;
    std::function<void(Canvas&, int x, int y)> MouseDrag;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};
