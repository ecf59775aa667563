/*
 * Keeps an on/off value that a click or an assignment can change, and paints it beside its
 * caption. A click flips the value in the press handler, after a short nested event loop, and the
 * release handler raises Action. An assignment stores the value and raises Action at once, with
 * IsActionEvent blocking nested assignments; clicks do not consult that flag.
 */
#include "widgets/HUDCheckbox.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

HUDCheckbox::HUDCheckbox(QWidget* parent) : QWidget(parent) {
    setFont(hud::font());
    setAttribute(Qt::WA_TranslucentBackground);
}

void HUDCheckbox::setValue(bool v) {
    if (IsActionEvent) return;
    IsActionEvent = true;
    // The QPointer keeps the destructor from writing to a box that an Action handler has deleted.
    struct Clear {
        QPointer<HUDCheckbox> box;
        ~Clear() {
            if (box) box->IsActionEvent = false;
        }
    } clear{this};
    mValue = v;
    update();
    Q_EMIT Action();
}

void HUDCheckbox::open() {
    Q_EMIT Action();
}

void HUDCheckbox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& active =
        mValue ? BundleResources::HUDCheckboxONActive() : BundleResources::HUDCheckboxOFFActive();
    if (mPushed) {
        const QImage& pushed =
            mValue ? BundleResources::HUDCheckboxONPushed() : BundleResources::HUDCheckboxOFFPushed();
        if (!pushed.isNull()) painter.drawImage(0, 0, pushed);
    }
    // The active picture goes over the pushed one; it is translucent, so the press shows through.
    if (!active.isNull()) painter.drawImage(0, 0, active);
    painter.setPen(hud::captionColor(isEnabled()));
    painter.setFont(font());
    // At width 157 the caption gets 100 pixels before it is condensed or elided; at width 57 or
    // less it is drawn in full.
    hud::drawCondensed(painter, 20, 11, width() - 57, mCaption);
}

void HUDCheckbox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    mPressed = true;
    mPushed = true;
    update();
    QPointer<HUDCheckbox> self(this);
    hud::runEventLoopFor(35);
    if (!self) return;
    mPushed = false;
    mValue = !mValue; // silently: Action follows at mouse-up
    update();
}

void HUDCheckbox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !mPressed) {
        event->ignore();
        return;
    }
    event->accept();
    mPressed = false;
    // Released anywhere: the state already toggled at mouse-down, so the click counts.
    Q_EMIT Action();
}
