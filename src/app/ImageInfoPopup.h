#pragma once
// The image-info popup: a small dark box with an arrow that points at the mouse over the main
// window and lists a picture's kind, pixel size, orientation, colour space, colour profile,
// density, alpha channel and file size. A double click in the browser opens it; it closes after
// three seconds (the main window's PopupTimer) or when the selection changes
// (GlobalFunctions::HidePopup). At most one is shown at a time.
//
// readImageInfo() and the text functions are pure (any thread); the popup itself is GUI thread
// only.

#include <QPoint>
#include <QString>
#include <QWidget>

#include <cstdint>

class QGraphicsOpacityEffect;
class QLabel;

// What the popup shows of a file; each value has its own fallback when it cannot be read.
struct ImageInfo {
    QString extension;
    std::uint64_t fileSize = 0;
    int width = 0, height = 0; // the stored frame; 0 when not read
    int dpi = 0;               // the density the file stores; 0 when it stores none
    QString colorModel;
    QString profileName;
    bool hasAlpha = false;
    int orientation = 1;
};

ImageInfo readImageInfo(const QString& path);
// "Normal", "Rotated 90° CCW", ... for an Orientation value; "Normal" outside 1..8.
QString orientationText(int orientation);
// The popup's lines, joined with line ends: the profile line only with a profile name, the
// density line only with a density.
QString imageInfoText(const ImageInfo& info);
// The text's height: 95, plus 20 with the density line, plus 30 with the profile line.
int imageInfoTextHeight(const ImageInfo& info);

// The box with its arrow, a child of the window it points into (it moves with it and lets the
// mouse through). Its opacity is the "windowOpacity" property, so the fade-out of HidePopup works
// on it although it is not a window of its own.
class AttachedWindow : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal windowOpacity READ opacity WRITE setOpacity)
public:
    // The look of the box.
    static constexpr int kViewMargin = 4;
    static constexpr int kBorderWidth = 2;
    static constexpr int kCornerRadius = 8;
    static constexpr int kArrowBaseWidth = 20;
    static constexpr int kArrowHeight = 15;
    static constexpr int kDistance = 10;
    static constexpr qreal kAlpha = 0.85;

    // view: the content (taken over); anchor: the point in parent's coordinates.
    AttachedWindow(QWidget* view, QPoint anchor, QWidget* parent);

    // True when the box opens below the point (its arrow pointing up).
    bool opensBelow() const { return below_; }
    QPoint arrowTip() const { return tip_; }
    QWidget* view() const { return view_; }

    qreal opacity() const;
    void setOpacity(qreal opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* view_;
    QGraphicsOpacityEffect* effect_;
    QPoint tip_; // in own coordinates
    bool below_ = true;
};

namespace GlobalFunctions {
// Shows the popup for file, pointing at (x, y) in the main window's coordinates (origin at its
// top left, as GlobalProperties::mouseposX/Y hold the mouse), and starts the main window's PopupTimer.
// Nothing while a popup is shown, or without a main window.
void ShowPOPUP1(int x, int y, const QString& file);
} // namespace GlobalFunctions
