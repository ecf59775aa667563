// The program's icon: a stack of photos on a dark tile with a round "convert" badge.
#include "Art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace art {

namespace {

// Draws one tilted photo: r gives its place and size before turning, angle is in degrees, positive
// clockwise.
void photoCard(QPainter& p, const QRectF& r, qreal angle, const QColor& sky, const QColor& hill) {
    // The matching restore() undoes the shift and rotation as well as the pen and brush, so cards
    // do not affect each other or the badge.
    p.save();
    p.translate(r.center());
    p.rotate(angle);
    // The card is centred on the origin, which the translation has put at the middle of r, so it
    // turns about its own centre.
    const QRectF card(-r.width() / 2, -r.height() / 2, r.width(), r.height());
    p.setPen(Qt::NoPen);
    // The shadow is drawn first and 5 units down the card's own axis, so it tilts along with the
    // card.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(card.translated(0, 5), 8, 8);
    p.setBrush(QColor(246, 246, 246));
    p.drawRoundedRect(card, 8, 8);
    // Leaves a white border of 10 on each side: a 150 x 112 card holds a 130 x 92 picture.
    const QRectF pic = card.adjusted(10, 10, -10, -10);
    QLinearGradient g(pic.topLeft(), pic.bottomLeft());
    g.setColorAt(0, sky.lighter(130));
    g.setColorAt(1, sky);
    p.setBrush(g);
    p.drawRect(pic);
    QPainterPath hills;
    hills.moveTo(pic.left(), pic.bottom());
    hills.lineTo(pic.left(), pic.bottom() - pic.height() * 0.25);
    hills.lineTo(pic.left() + pic.width() * 0.38, pic.top() + pic.height() * 0.40);
    hills.lineTo(pic.left() + pic.width() * 0.62, pic.top() + pic.height() * 0.68);
    hills.lineTo(pic.left() + pic.width() * 0.78, pic.top() + pic.height() * 0.52);
    hills.lineTo(pic.right(), pic.top() + pic.height() * 0.72);
    hills.lineTo(pic.right(), pic.bottom());
    hills.closeSubpath();
    p.setBrush(hill);
    p.drawPath(hills);
    p.setBrush(QColor(255, 214, 90));
    p.drawEllipse(QPointF(pic.right() - pic.width() * 0.22, pic.top() + pic.height() * 0.26),
                  pic.height() * 0.12, pic.height() * 0.12);
    p.restore();
}

} // namespace

bool paintAppIcon(const QString& folder) {
    const int n = 256;
    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before painting.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF tile(12, 12, n - 24, n - 24);
        QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
        bg.setColorAt(0, QColor(88, 92, 100));
        bg.setColorAt(1, QColor(34, 36, 40));
        p.setPen(QPen(QColor(255, 255, 255, 60), 2));
        p.setBrush(bg);
        p.drawRoundedRect(tile, 44, 44);

        // Later cards cover earlier ones, so the order of these calls is the stacking order, back
        // to front.
        photoCard(p, QRectF(44, 58, 150, 112), -12, QColor(70, 110, 170), QColor(60, 120, 80));
        photoCard(p, QRectF(58, 66, 150, 112), -3, QColor(90, 140, 200), QColor(70, 140, 90));
        photoCard(p, QRectF(70, 76, 150, 112), 7, QColor(80, 150, 220), QColor(80, 160, 100));

        // The badge: a right-pointing arrow in a blue disc.
        const QPointF c(184, 182);
        p.setPen(QPen(QColor(255, 255, 255, 230), 5));
        QLinearGradient disc(c - QPointF(0, 40), c + QPointF(0, 40));
        disc.setColorAt(0, QColor(70, 150, 250));
        disc.setColorAt(1, QColor(20, 90, 200));
        p.setBrush(disc);
        p.drawEllipse(c, 40, 40);
        QPainterPath arrow;
        // Points are offsets from the disc's centre; the arrow spans -20 to 24 across, well inside
        // the radius of 40.
        arrow.moveTo(c + QPointF(-20, -8));
        arrow.lineTo(c + QPointF(2, -8));
        arrow.lineTo(c + QPointF(2, -20));
        arrow.lineTo(c + QPointF(24, 0));
        arrow.lineTo(c + QPointF(2, 20));
        arrow.lineTo(c + QPointF(2, 8));
        arrow.lineTo(c + QPointF(-20, 8));
        arrow.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(arrow);
    }
    return savePicture(image, folder, QStringLiteral("vantrell.png"));
}

} // namespace art
