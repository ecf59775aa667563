#pragma once
// HUDSlider: the horizontal slider of the dark HUD look: a track of three bundle pictures, a round
// knob and optional centre ticks. Holds an integer value between Minimum and Maximum.
//
// Raises valueChanged(value) whenever the integer value differs from the one last reported: while
// dragging, on assignment to value/Minimum/Maximum (clamped), and once from open(), which the window
// calls after building it with its final size. The three setters swallow exceptions thrown by a
// valueChanged handler (the assignment then returns normally). A range of zero width (Maximum equal to
// Minimum) puts the knob at the start and the value at Minimum. A handler may delete the slider:
// nothing of it is touched after the report. GUI thread only.

#include <QWidget>

class HUDSlider : public QWidget {
    Q_OBJECT
public:
    explicit HUDSlider(QWidget* parent = nullptr);

    int value() const { return mvalue; }
    void setValue(int v);
    float Minimum() const { return mMinimum; }
    void setMinimum(float m);
    float Maximum() const { return mMaximum; }
    void setMaximum(float m);
    bool showCenterMarker() const { return mshowCenterMarker; }
    void setShowCenterMarker(bool show) { mshowCenterMarker = show; } // stores only
    float Knobx() const { return mKnobx; }

    // The window calls this once after building its controls: places the knob for the final width and
    // reports the current value once.
    void open();

Q_SIGNALS:
    void valueChanged(float value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int knobWidth() const;
    double trackLength() const { return double(width() - knobWidth()); }
    float knobPosition() const;
    void UpdateValue();
    // Reports a changed value; false when the handler deleted the slider.
    bool UpdateValueSetter();

    float mMinimum = 0;
    float mMaximum = 0;
    float mKnobx = 0;
    float lastValue = 0;
    int mvalue = 0;
    bool mshowCenterMarker = false;
};
