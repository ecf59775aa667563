/*
 * Draws the levels display and lets the mouse edit two byte ranges shared with the caller. A press
 * is turned by partAt into a part number 1 to 4, end maps that number to the byte it stands for,
 * and each move writes that byte and passes through a Notify method, which raises the signals and
 * schedules the repaint. The value and x recorded at the press stay the reference for the whole
 * drag.
 */
#include "widgets/HistogramControl.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

HistogramControl::HistogramControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void HistogramControl::setRGBForeColor(const QColor& c) {
    rgbForeColor_ = c;
    update();
}
void HistogramControl::setRedForeColor(const QColor& c) {
    redForeColor_ = c;
    update();
}
void HistogramControl::setGreenForeColor(const QColor& c) {
    greenForeColor_ = c;
    update();
}
void HistogramControl::setBlueForeColor(const QColor& c) {
    blueForeColor_ = c;
    update();
}
void HistogramControl::setArrowColor(const QColor& c) {
    arrowColor_ = c;
    update();
}

// All three members are stored before the first signal, so a handler already sees the new set.
// With LivePreview on and both ranges present, UpdatePreview is raised twice.
void HistogramControl::SetHistogram(std::shared_ptr<const imaging::ImageChannelHistogram> histogram,
                                    std::shared_ptr<imaging::UInt8Range> inputRange,
                                    std::shared_ptr<imaging::UInt8Range> outputRange) {
    histogram_ = std::move(histogram);
    inputRange_ = std::move(inputRange);
    outputRange_ = std::move(outputRange);
    NotifyInputValueChanged();
    NotifyOutputValueChanged();
    // Needed when both ranges are null, since the Notify calls then return before their own
    // repaint.
    update();
}

// The ends are passed as plain ints, and LivePreview_ is read only after the range handlers have
// run, so a handler can switch the preview for this very change.
bool HistogramControl::NotifyInputValueChanged() {
    if (!inputRange_) return false;
    Q_EMIT InputRangeChanged(inputRange_->Minimum, inputRange_->Maximum);
    update();
    if (LivePreview_) Q_EMIT UpdatePreview();
    return true;
}

bool HistogramControl::NotifyOutputValueChanged() {
    if (!outputRange_) return false;
    Q_EMIT OutputRangeChanged(outputRange_->Minimum, outputRange_->Maximum);
    update();
    if (LivePreview_) Q_EMIT UpdatePreview();
    return true;
}

void HistogramControl::NotifyUpdatePreview() {
    Q_EMIT UpdatePreview();
}

void HistogramControl::DrawArrow(QPainter& g, int x, int y) const {
    g.setPen(arrowColor_);
    // The column at d = 0 reaches the tip, y - 4 to y, while those at d = -3 and 3 cover only y -
    // 4 and y - 3.
    for (int d = -3; d <= 3; ++d)
        g.drawLine(x + d, y - 4, x + d, y - std::abs(d));
}

void HistogramControl::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Q_EMIT PrePaint(g);
    const int H = height();
    for (int v = 0; v < 256; ++v) {
        switch (Type_) {
        case 0:
            g.setPen(QColor(v, v, v));
            break;
        case 1:
            g.setPen(QColor(v, 0, 0));
            break;
        case 2:
            g.setPen(QColor(0, v, 0));
            break;
        default:
            g.setPen(QColor(0, 0, v));
            break;
        }
        g.drawLine(v + 10, H - 60, v + 10, H - 50);
        g.drawLine(v + 10, H - 12, v + 10, H - 2);
    }
    if (inputRange_) {
        DrawArrow(g, inputRange_->Minimum + 10, H - 62);
        DrawArrow(g, inputRange_->Maximum + 10, H - 62);
    }
    if (outputRange_) {
        DrawArrow(g, outputRange_->Minimum + 10, H - 14);
        DrawArrow(g, outputRange_->Maximum + 10, H - 14);
    }
    const QColor bars = Type_ == 0   ? rgbForeColor_
                        : Type_ == 1 ? redForeColor_
                        : Type_ == 2 ? greenForeColor_
                                     : blueForeColor_;
    g.setPen(bars);
    // An empty histogram has a maximum of 0, which would be the divisor below.
    if (histogram_ && histogram_->Maximum() > 0) {
        const double S = H - 112;
        const double M = double(histogram_->Maximum());
        for (int v = 0; v < 256; ++v) {
            const double c = double(histogram_->Value(v));
            // The 2 added to each bar would otherwise leave a stub at levels that have no pixels.
            if (c == 0) continue;
            // With H = 300, S is 188: a full bar starts at 225 - 190 = 35 and a half one at 225 -
            // 96 = 129.
            const int top = int((H - 75) - ((c / M) * S + 2));
            g.drawLine(v + 10, top, v + 10, H - 75);
        }
    }
    Q_EMIT PostPaint(g);
}

int HistogramControl::partAt(int x, int y) const {
    const int H = height();
    const auto grab = [x](const std::shared_ptr<imaging::UInt8Range>& r, int minPart) {
        if (!r) return 0;
        // The grab zone is 9 columns centred on the arrow: a Minimum of 100 is drawn at x = 110
        // and taken from 106 to 114.
        if (x >= r->Minimum + 6 && x <= r->Minimum + 14) return minPart;
        if (x >= r->Maximum + 6 && x <= r->Maximum + 14) return minPart + 1;
        return 0;
    };
    if (y >= H - 72 && y <= H - 60) return grab(inputRange_, 1);
    if (y >= H - 24 && y <= H - 12) return grab(outputRange_, 3);
    return 0;
}

// The pointer leads into the shared range object, so each mouse handler asks for it afresh instead
// of keeping it across events, when SetHistogram may have replaced the range.
std::uint8_t* HistogramControl::end(int part) const {
    switch (part) {
    case 1:
        return inputRange_ ? &inputRange_->Minimum : nullptr;
    case 2:
        return inputRange_ ? &inputRange_->Maximum : nullptr;
    case 3:
        return outputRange_ ? &outputRange_->Minimum : nullptr;
    case 4:
        return outputRange_ ? &outputRange_->Maximum : nullptr;
    default:
        return nullptr;
    }
}

void HistogramControl::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    dragging_ = false;
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    mouseDownX_ = p.x();
    const int part = partAt(p.x(), p.y());
    if (!part) {
        event->ignore();
        return;
    }
    movingPart_ = part;
    // Not null here, because partAt gives a nonzero part only for a range that exists.
    currentValue_ = *end(part);
    dragging_ = true;
    event->accept();
}

void HistogramControl::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    std::uint8_t* grabbed = end(movingPart_);
    if (!grabbed) return;
    const bool input = movingPart_ <= 2;
    const imaging::UInt8Range& r = input ? *inputRange_ : *outputRange_;
    // Worked out from the press, not the last move, so rounding or clamping never accumulates: a
    // Minimum of 40 pressed at x = 50 and dragged to 130 gives 120, which a Maximum of 100 then
    // limits to 100.
    int v = std::clamp(currentValue_ + (event->position().toPoint().x() - mouseDownX_), 0, 255);
    // The minimum stops at the maximum and the maximum at the minimum.
    if (movingPart_ % 2 == 1)
        v = std::min(v, int(r.Maximum));
    else
        v = std::max(v, int(r.Minimum));
    // Movement that leaves the value alone, such as pulling on against a limit, raises no signals.
    if (v == *grabbed) return;
    *grabbed = std::uint8_t(v);
    if (input)
        NotifyInputValueChanged();
    else
        NotifyOutputValueChanged();
}

void HistogramControl::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before the signal, so a handler finds the drag finished.
    dragging_ = false;
    const std::uint8_t* grabbed = end(movingPart_);
    // Compares with the value at the press: an arrow dragged away and back raises nothing here.
    if (grabbed && *grabbed != currentValue_) Q_EMIT UpdatePreview();
}
