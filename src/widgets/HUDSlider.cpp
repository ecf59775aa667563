#include "widgets/HUDSlider.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

HUDSlider::HUDSlider(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

int HUDSlider::knobWidth() const {
    // A missing knob picture counts as zero wide: the value arithmetic still works.
    return BundleResources::HUDSliderKnobRound().width();
}

float HUDSlider::knobPosition() const {
    const float range = mMaximum - mMinimum; // formed in single precision, as the bounds are
    if (range == 0.0f) return 0.0f;          // no range to place the knob in: it rests at the start
    return float(double(mvalue - double(mMinimum)) * trackLength() / double(range));
}

void HUDSlider::UpdateValue() {
    const float range = mMaximum - mMinimum;
    const float p = mKnobx * range;
    const double track = trackLength();
    mvalue = track > 0 ? hud::truncToInt(double(p) / track + double(mMinimum)) : hud::truncToInt(mMinimum);
    if (float(mvalue) != lastValue) {
        QPointer<HUDSlider> self(this);
        Q_EMIT valueChanged(float(mvalue));
        if (!self) return; // the handler closed the page holding this slider
        lastValue = float(mvalue);
        update();
    }
}

bool HUDSlider::UpdateValueSetter() {
    if (float(mvalue) != lastValue) {
        QPointer<HUDSlider> self(this);
        Q_EMIT valueChanged(float(mvalue));
        if (!self) return false;   // the handler deleted this slider: touch nothing of it
        lastValue = float(mvalue); // read again: a handler may have assigned a new value
        update();
    }
    return true;
}

void HUDSlider::setValue(int v) {
    mvalue = v;
    try {
        if (float(v) < mMinimum) mvalue = hud::truncToInt(mMinimum);
        if (mMaximum < float(v)) mvalue = hud::truncToInt(mMaximum);
        mKnobx = knobPosition();
        if (!UpdateValueSetter()) return;
        update();
    } catch (...) {
        // A failing handler must not undo the assignment.
    }
}

void HUDSlider::setMinimum(float m) {
    mMinimum = m;
    try {
        if (float(mvalue) < m) mvalue = hud::truncToInt(m);
        mKnobx = knobPosition();
        if (!UpdateValueSetter()) return;
        update();
    } catch (...) {
    }
}

void HUDSlider::setMaximum(float m) {
    mMaximum = m;
    try {
        if (m < float(mvalue)) mvalue = hud::truncToInt(m);
        mKnobx = knobPosition();
        if (!UpdateValueSetter()) return;
        update();
    } catch (...) {
    }
}

void HUDSlider::open() {
    lastValue = -1;
    mKnobx = knobPosition();
    UpdateValueSetter();
}

void HUDSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const QImage& left = BundleResources::HUDSliderTrackleftCap();
    const QImage& fill = BundleResources::HUDSliderTrackfill();
    const QImage& right = BundleResources::HUDSliderTrackrightCap();
    const QImage& knob = BundleResources::HUDSliderKnobRound();
    if (!left.isNull()) painter.drawImage(0, 3, left);
    if (!fill.isNull())
        for (int x = 3; x <= w - 4; ++x)
            painter.drawImage(x, 3, fill);
    if (mshowCenterMarker) {
        // Rows h-8 to h-4 inclusive; an even width gets the two middle columns.
        const QColor tick(160, 160, 160);
        painter.fillRect(QRect((w - 1) / 2, h - 8, 1, 5), tick);
        painter.fillRect(QRect(w / 2, h - 8, 1, 5), tick);
    }
    if (!right.isNull()) painter.drawImage(w - 3, 3, right);
    if (!knob.isNull()) painter.drawImage(hud::truncToInt(mKnobx), 0, knob);
}

void HUDSlider::mousePressEvent(QMouseEvent* event) {
    // No jump to the click: only a drag moves the knob.
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        event->ignore();
}

void HUDSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    event->accept();
    const double x = event->position().x();
    mKnobx = float(x - knobWidth() / 2.0); // centred under the pointer
    const float track = float(trackLength());
    if (mKnobx < 0) mKnobx = 0;
    if (mKnobx > track) mKnobx = track;
    UpdateValue();
}
