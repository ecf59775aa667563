/*
 * Derives each widget's rectangle from its designed one and the window's growth over the design
 * size.
 */
#include "widgets/DesignedLayout.h"

void DesignedLayout::place(QWidget* widget, QRect designRect, int locks) {
    placed_.push_back({widget, designRect, locks});
}

// With a design width of 400 and a window of 500, dw is 100: a widget at left 300, width 80 moves
// to 400 under LockRight alone, or widens to 180 with LockLeft too. Without LockRight it stays
// put.
QRect DesignedLayout::compute(const Placed& p, QSize window) const {
    const int dw = window.width() - design_.width();
    const int dh = window.height() - design_.height();
    QRect r = p.rect;
    if ((p.locks & LockRight) && (p.locks & LockLeft))
        r.setWidth(r.width() + dw);
    else if (p.locks & LockRight)
        r.moveLeft(r.left() + dw);
    if ((p.locks & LockBottom) && (p.locks & LockTop))
        r.setHeight(r.height() + dh);
    else if (p.locks & LockBottom)
        r.moveTop(r.top() + dh);
    return r;
}

QRect DesignedLayout::rectFor(QWidget* widget, QSize window) const {
    for (const Placed& p : placed_)
        if (p.widget == widget) return compute(p, window);
    return {};
}

// Parent positions are computed, not read back, so the order of place() calls does not matter.
void DesignedLayout::apply(QSize window) const {
    for (const Placed& p : placed_) {
        QRect r = compute(p, window);
        // A widget inside another placed widget is positioned within it.
        for (const Placed& q : placed_)
            if (q.widget == p.widget->parentWidget()) r.translate(-compute(q, window).topLeft());
        p.widget->setGeometry(r);
    }
}
