/*
 * Paints a push button by hand, a gradient bezel with a template image centred in it. The image is
 * rendered when it is set, at the device pixel ratio of that moment, and each paint reuses it.
 */
#include "app/ToolbarButton.h"

#include "app/TemplateImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {
const QColor kTemplateInk(64, 64, 64);
}

ToolbarButton::ToolbarButton(int width, int height, QWidget* parent)
    : QAbstractButton(parent), size_(width, height) {
    setFixedSize(size_);
    setFocusPolicy(Qt::NoFocus);
    // The virtual call is made at click time, so the derived class's command runs although the
    // connection is made in the base constructor.
    connect(this, &QAbstractButton::clicked, this, [this] { Event_Action(); });
}

void ToolbarButton::setTemplateImage(const QByteArray& bytes, QSize imageSize) {
    bytes_ = bytes;
    imageSize_ = imageSize;
    renderImage();
}

void ToolbarButton::renderImage() {
    image_ = TemplateImage::render(bytes_, imageSize_, devicePixelRatioF(), kTemplateInk);
    update();
}

void ToolbarButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool down = isDown();
    // The half-point insets centre the 1-point pen on whole pixels. The bottom gives up one point
    // more for the light line: at height 23 the bezel ends at 21.5 and the line at 22.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    if (down) {
        fill.setColorAt(0, QColor(176, 176, 176));
        fill.setColorAt(1, QColor(204, 204, 204));
    } else {
        fill.setColorAt(0, QColor(253, 253, 253));
        fill.setColorAt(1, QColor(226, 226, 226));
    }
    // A soft light line under the bezel, as a textured button has.
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawRoundedRect(r.translated(0, 1), 4, 4);
    p.setPen(QPen(QColor(down ? 110 : 140, down ? 110 : 140, down ? 110 : 140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
    if (!image_.isNull()) {
        // Device pixels become points here: 32 pixels at a ratio of 2 take 16 points.
        const QSizeF s = QSizeF(image_.size()) / image_.devicePixelRatio();
        const QPointF at((width() - s.width()) / 2.0, (height() - 1 - s.height()) / 2.0);
        p.setOpacity(isEnabled() ? 1.0 : 0.4);
        p.drawImage(QRectF(at, s), image_);
    }
}
