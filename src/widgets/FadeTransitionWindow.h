#pragma once

#include <QImage>
#include <QWidget>

// The overlay of a screenshot fade: a child widget laid over its window's content that paints
// one picture at an opacity and lets the mouse through to the widgets below.
//
// Main thread only; owned by its parent window (Qt parent), watched by FadeTransition. A child
// widget rather than a translucent top-level window, because there may be no compositor.
class FadeTransitionWindow : public QWidget {
    Q_OBJECT
public:
    explicit FadeTransitionWindow(QWidget* window);

    // Places the overlay at rect in the window's coordinates; 0 when placed, -1 when the
    // rectangle is empty or the window is gone.
    int Create(const QRect& rect);
    void setIgnoreClicks(bool ignore);
    bool IgnoreClicks() const;
    // Shows the overlay above the window's other children.
    void Show();
    // Draws image at rect (overlay coordinates) from now on.
    void DrawPicture(const QImage& image, const QRect& rect);
    // Opacity, 1.0 opaque (the initial value) to 0.0 invisible; clamped to that range.
    void setTransparency(double opacity);
    double Transparency() const { return mOpacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mImage;
    QRect mImageRect;
    double mOpacity = 1.0;
};
