#pragma once
// HistogramControl: the levels control of the Histogram page. Draws one channel's histogram as a
// bar per level 0..255 (level v at x = v + 10) over two gradient strips, the input strip with the
// arrows of the input range and, at the bottom, the output strip with those of the output range.
// Dragging an arrow sideways moves that end within 0..255 and never past the other end.
//
// The control keeps the caller's range objects themselves (SetHistogram) and changes them in
// place; each change raises InputRangeChanged or OutputRangeChanged with the range's ends, then
// UpdatePreview while LivePreview is on. Releasing a moved arrow raises UpdatePreview once more.
// Before SetHistogram it has no ranges: it draws the strips only, a press grabs nothing and the
// Notify calls raise nothing (they return false). Handlers may run any code but must not delete
// the control. GUI thread only.
//
// Rows from the top (H = height): bars down to H - 75 (a full bar starts at 35); input arrows'
// tips at H - 62, input strip H - 60..H - 50, input hit row H - 72..H - 60; output arrows' tips at
// H - 14, output strip H - 12..H - 2, output hit row H - 24..H - 12.

#include "imaging/ops/LevelsEffect.h"

#include <QColor>
#include <QWidget>

#include <memory>

class QPainter;

class HistogramControl : public QWidget {
    Q_OBJECT
public:
    explicit HistogramControl(QWidget* parent = nullptr);

    // Channel shown: 0 RGB, 1 red, 2 green, 3 blue; any other value is drawn like 3. Stores only.
    int Type() const { return Type_; }
    void setType(int type) { Type_ = type; }
    bool LivePreview() const { return LivePreview_; }
    void setLivePreview(bool on) { LivePreview_ = on; }

    // Bar colours by Type and the arrows' colour; each setter repaints.
    QColor RGBForeColor() const { return rgbForeColor_; }
    void setRGBForeColor(const QColor& c);
    QColor RedForeColor() const { return redForeColor_; }
    void setRedForeColor(const QColor& c);
    QColor GreenForeColor() const { return greenForeColor_; }
    void setGreenForeColor(const QColor& c);
    QColor BlueForeColor() const { return blueForeColor_; }
    void setBlueForeColor(const QColor& c);
    QColor ArrowColor() const { return arrowColor_; }
    void setArrowColor(const QColor& c);

    // Keeps the three objects (the histogram may be null), notifies the input range, then the
    // output range, then repaints.
    void SetHistogram(std::shared_ptr<const imaging::ImageChannelHistogram> histogram,
                      std::shared_ptr<imaging::UInt8Range> inputRange,
                      std::shared_ptr<imaging::UInt8Range> outputRange);
    // The objects last given to SetHistogram; null before.
    const std::shared_ptr<imaging::UInt8Range>& InputRange() const { return inputRange_; }
    const std::shared_ptr<imaging::UInt8Range>& OutputRange() const { return outputRange_; }
    const std::shared_ptr<const imaging::ImageChannelHistogram>& histogram() const { return histogram_; }

    // Raise the range's event, repaint, then UpdatePreview when LivePreview is on. False (and
    // nothing raised) while the control holds no such range.
    bool NotifyInputValueChanged();
    bool NotifyOutputValueChanged();
    void NotifyUpdatePreview();

    // One arrow pointing down with its tip at (x, y): 7 columns wide at row y - 4, 5 rows high.
    void DrawArrow(QPainter& g, int x, int y) const;

Q_SIGNALS:
    void InputRangeChanged(int minimum, int maximum);
    void OutputRangeChanged(int minimum, int maximum);
    void UpdatePreview();
    void PrePaint(QPainter& g);
    void PostPaint(QPainter& g);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Which end a press at (x, y) grabs: 1 input minimum, 2 input maximum, 3 output minimum,
    // 4 output maximum, 0 none.
    int partAt(int x, int y) const;
    std::uint8_t* end(int part) const;

    int Type_ = 0;
    bool LivePreview_ = false;
    std::shared_ptr<const imaging::ImageChannelHistogram> histogram_;
    std::shared_ptr<imaging::UInt8Range> inputRange_;
    std::shared_ptr<imaging::UInt8Range> outputRange_;
    int mouseDownX_ = 0;
    int movingPart_ = 0;
    int currentValue_ = 0;
    bool dragging_ = false;
    QColor rgbForeColor_{0, 0, 0};
    QColor redForeColor_{255, 0, 0};
    QColor blueForeColor_{0, 0, 255};
    QColor greenForeColor_{0, 255, 0};
    QColor arrowColor_{0, 0, 0};
};

// The levels effect's progress receiver: ignores every report.
class MyProgress : public imaging::IProgressHandler {
public:
    void OnProgress(int, int) override {}
};
