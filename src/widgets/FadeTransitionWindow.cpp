/*
 * Paints one picture over its parent at an adjustable opacity, so the parent shows through as it
 * falls.
 */
#include "widgets/FadeTransitionWindow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

FadeTransitionWindow::FadeTransitionWindow(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setFocusPolicy(Qt::NoFocus);
    // An explicitly hidden child stays hidden when its parent is shown, until Show().
    hide();
}

// A nonzero result leaves the geometry untouched.
int FadeTransitionWindow::Create(const QRect& rect) {
    if (!parentWidget() || rect.isEmpty()) return -1;
    setGeometry(rect);
    return 0;
}

void FadeTransitionWindow::setIgnoreClicks(bool ignore) {
    setAttribute(Qt::WA_TransparentForMouseEvents, ignore);
}

bool FadeTransitionWindow::IgnoreClicks() const {
    return testAttribute(Qt::WA_TransparentForMouseEvents);
}

void FadeTransitionWindow::Show() {
    show();
    raise();
}

void FadeTransitionWindow::DrawPicture(const QImage& image, const QRect& rect) {
    mImage = image;
    mImageRect = rect;
    update();
}

void FadeTransitionWindow::setTransparency(double opacity) {
    if (std::isnan(opacity)) opacity = 0.0;
    opacity = std::clamp(opacity, 0.0, 1.0);
    // Compared after clamping, so repeated values beyond either end cause no repaint.
    if (opacity == mOpacity) return;
    mOpacity = opacity;
    update();
}

void FadeTransitionWindow::paintEvent(QPaintEvent*) {
    if (mImage.isNull() || mOpacity <= 0.0) return;
    QPainter painter(this);
    painter.setOpacity(mOpacity);
    // Drawing into a rectangle scales the picture: an 800-pixel-wide grab at device pixel ratio 2
    // fills 400 units.
    painter.drawImage(mImageRect, mImage);
}
