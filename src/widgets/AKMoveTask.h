#pragma once

#include "widgets/AKTask.h"

#include <QRect>

#include <optional>

// Moves and resizes a control or a window from the rectangle it has when the task starts to
// NewRect over Duration seconds along easing curve EasingMethod (AKEasing index).
//
// Main thread only. Left and Top follow the floor of the eased value, Width and Height its
// ceiling. A frame whose eased value is not a finite number (a zero duration, a curve with no
// real value past its end) sets nothing; the final frame always puts the item on NewRect.
// The constructors throw std::invalid_argument for a null item.
class AKMoveTask : public AKTask {
public:
    // Target: the item's present rectangle; Duration 0, EasingMethod 0.
    explicit AKMoveTask(QWidget* item);
    AKMoveTask(QWidget* item, const QRect& target, double duration, int easing);

    double Duration = 0;
    int EasingMethod = 0;
    QRect NewRect;

    // The item's rectangle at Start; empty before it.
    const std::optional<QRect>& OriginalRect() const { return pStartRect; }
    // NewRect minus OriginalRect, side by side; empty before Start.
    std::optional<QRect> Delta() const;
    std::optional<QRect> GetCurrentRect() const;
    void SetRectNow(const QRect& r);

    bool HasCompleted() const override;
    void Perform(bool done) override;

protected:
    void Started() override;

private:
    std::optional<QRect> pStartRect;
};
