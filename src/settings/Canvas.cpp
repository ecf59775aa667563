/*
 * Forwards painting and left-button events to the owner's handlers; pressed_ links a press that
 * MouseDown kept to the moves and the release that follow.
 */
#include "settings/Canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void Canvas::paintEvent(QPaintEvent*) {
    if (!Paint) return;
    QPainter painter(this);
    Paint(*this, painter);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    if (event->button() != Qt::LeftButton || !MouseDown) {
        event->ignore();
        return;
    }
    // MouseDown may delete the canvas, so the guard must be tested before any member is touched
    // again.
    QPointer<Canvas> self(this);
    const bool keep = MouseDown(*this, p.x(), p.y());
    if (!self) return;
    pressed_ = keep;
    if (keep)
        event->accept();
    else
        event->ignore();
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before MouseUp runs, because that handler may delete the canvas; nothing after the
    // call uses it.
    pressed_ = false;
    const QPoint p = event->position().toPoint();
    if (MouseUp) MouseUp(*this, p.x(), p.y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) {
        event->ignore();
        return;
    }
    event->accept();
    const QPoint p = event->position().toPoint();
    if (MouseDrag) MouseDrag(*this, p.x(), p.y());
}
