#include "widgets/AKMoveTask.h"

#include "widgets/AKEasing.h"
#include "widgets/ContentRect.h"

#include <climits>
#include <cmath>
#include <stdexcept>

namespace {
QWidget* requireItem(QWidget* item) {
    if (!item) throw std::invalid_argument("AKTask must receive a non-nil item to animate.");
    return item;
}

// A side of a frame, or nothing when the eased value cannot be a pixel position: converting
// NaN, an infinity or an out-of-range double to int is undefined.
std::optional<int> side(double eased, bool roundUp) {
    if (!std::isfinite(eased)) return std::nullopt;
    const double whole = roundUp ? std::ceil(eased) : std::floor(eased);
    if (whole < static_cast<double>(INT_MIN) || whole > static_cast<double>(INT_MAX)) return std::nullopt;
    return static_cast<int>(whole);
}
} // namespace

AKMoveTask::AKMoveTask(QWidget* item) : AKTask(requireItem(item)), NewRect(*ContentRect::read(item)) {}

AKMoveTask::AKMoveTask(QWidget* item, const QRect& target, double duration, int easing)
    : AKTask(requireItem(item)), Duration(duration), EasingMethod(easing), NewRect(target) {}

std::optional<QRect> AKMoveTask::Delta() const {
    if (!pStartRect) return std::nullopt;
    const QRect& o = *pStartRect;
    return QRect(NewRect.x() - o.x(), NewRect.y() - o.y(), NewRect.width() - o.width(),
                 NewRect.height() - o.height());
}

std::optional<QRect> AKMoveTask::GetCurrentRect() const {
    return ContentRect::read(Item());
}

void AKMoveTask::SetRectNow(const QRect& r) {
    ContentRect::assign(Item(), r);
}

bool AKMoveTask::HasCompleted() const {
    return RunTime() >= Duration * 1'000'000.0;
}

void AKMoveTask::Started() {
    pStartRect = GetCurrentRect();
}

void AKMoveTask::Perform(bool done) {
    if (done) {
        SetRectNow(NewRect);
        return;
    }
    const std::optional<QRect> delta = Delta();
    if (!delta) return; // not started, or the item was already gone at the start
    const QRect& o = *pStartRect;
    const double D = Duration * 1'000'000.0;
    // Each side reads the clock anew, as the frame is computed side by side.
    const auto ease = [&](int start, int change) {
        return AKEasing::getEaseValue(EasingMethod, RunTime(), start, change, D);
    };
    const std::optional<int> top = side(ease(o.y(), delta->y()), false);
    const std::optional<int> left = side(ease(o.x(), delta->x()), false);
    const std::optional<int> width = side(ease(o.width(), delta->width()), true);
    const std::optional<int> height = side(ease(o.height(), delta->height()), true);
    if (!top || !left || !width || !height) return;
    SetRectNow(QRect(*left, *top, *width, *height));
}
