#pragma once
// Keeps widgets at their designed rectangles as their window is resized: each edge a widget is
// locked to keeps its designed distance from the same edge of the window; a widget locked to
// two opposite edges stretches. Rectangles are given in window coordinates, also for a widget
// inside another placed widget (its parent's position is taken off when it is applied).
// GUI thread only.

#include <QRect>
#include <QSize>
#include <QVector>
#include <QWidget>

class DesignedLayout {
public:
    enum Lock { LockLeft = 1, LockTop = 2, LockRight = 4, LockBottom = 8, LockAll = 15 };

    explicit DesignedLayout(QSize design) : design_(design) {}

    void place(QWidget* widget, QRect designRect, int locks);
    // The rectangle, in window coordinates, a placed widget takes in a window of this size.
    QRect rectFor(QWidget* widget, QSize window) const;
    void apply(QSize window) const;

private:
    struct Placed {
        QWidget* widget;
        QRect rect;
        int locks;
    };
    QRect compute(const Placed& p, QSize window) const;
    QSize design_;
    QVector<Placed> placed_;
};
