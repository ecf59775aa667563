#pragma once
// Helpers for the HUD control tests: offscreen rendering with a transparent background and mouse
// events sent straight to a widget.

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

namespace hudtest {

// The control alone on a transparent image, as its parent would receive it.
inline QImage render(QWidget* w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline void mouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::MouseButtons held = Qt::LeftButton) {
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void press(QWidget* w, QPointF pos = {5, 5}) {
    mouse(w, QEvent::MouseButtonPress, pos);
}
inline void release(QWidget* w, QPointF pos = {5, 5}) {
    mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
inline void drag(QWidget* w, QPointF pos) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
}

// Brightest channel value over a rectangle: the caption colour where a glyph covers whole pixels.
inline int brightest(const QImage& image, const QRect& r) {
    int best = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) best = qMax(best, qMax(c.red(), qMax(c.green(), c.blue())));
        }
    return best;
}

} // namespace hudtest
