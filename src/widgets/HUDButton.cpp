/*
 * Paints a button from three pictures and turns a left press and its release into one Action. The
 * press handler shows the pushed pictures while a short nested event loop runs, then restores the
 * normal look. The release handler raises Action only if mPressed records an earlier left press;
 * mPushed merely picks the pictures.
 */
#include "widgets/HUDButton.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

HUDButton::HUDButton(QWidget* parent) : QWidget(parent) {
    setFont(hud::font());
    setAttribute(Qt::WA_TranslucentBackground);
}

void HUDButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int w = width();
    const QImage& left = mPushed ? BundleResources::butleftpush() : BundleResources::butleftactive();
    const QImage& middle = mPushed ? BundleResources::butmiddlepush() : BundleResources::butmiddleactive();
    const QImage& right = mPushed ? BundleResources::butrightpush() : BundleResources::butrightactive();
    // The art is drawn at the button's own height, so a shorter button keeps its bottom rim.
    const int h = height();
    hud::drawPiece(painter, 0, h, left);
    // Leaves ten pixels for each cap: at width 60 the middle runs from x 10 to 49.
    for (int x = 10; x <= w - 11; ++x)
        hud::drawPiece(painter, x, h, middle);
    hud::drawPiece(painter, w - 10, h, right);
    painter.setPen(QColor(240, 240, 240));
    painter.setFont(font());
    // Centred without clipping: a caption wider than the button overflows both caps.
    const double textWidth = painter.fontMetrics().horizontalAdvance(mCaption);
    painter.drawText(QPoint(hud::truncToInt(w / 2.0 - textWidth / 2.0), hud::captionBaseline(h)), mCaption);
}

void HUDButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    mPressed = true;
    mPushed = true;
    update();
    // The nested loop can run code that deletes this button, so the guard is checked before any
    // member is touched again.
    QPointer<HUDButton> self(this);
    hud::runEventLoopFor(10);
    if (!self) return;
    mPushed = false;
    update();
}

void HUDButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mPressed) {
        event->ignore();
        return;
    }
    event->accept();
    mPressed = false;
    Q_EMIT Action();
}
