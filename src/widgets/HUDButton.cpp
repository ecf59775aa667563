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
    if (!left.isNull()) painter.drawImage(0, 0, left);
    if (!middle.isNull())
        for (int x = 10; x <= w - 11; ++x)
            painter.drawImage(x, 0, middle);
    if (!right.isNull()) painter.drawImage(w - 10, 0, right);
    painter.setPen(QColor(240, 240, 240));
    painter.setFont(font());
    // Centred without clipping: a caption wider than the button overflows both caps.
    const double textWidth = painter.fontMetrics().horizontalAdvance(mCaption);
    painter.drawText(QPoint(hud::truncToInt(w / 2.0 - textWidth / 2.0), 13), mCaption);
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
