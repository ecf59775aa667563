// Tab icons, the tab highlight, the preview switch and the main window's decorations.
#include "Art.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace art {

namespace {

// The default light grey of the marks, also the default colour of ink().
const QColor kInk(232, 232, 232);

// Shared frame for the pictures below: f paints on a clear w x h pixel image, which is then saved
// under the given name. The result is false when saving fails.
bool make(const QString& folder, const QString& name, int w, int h, const std::function<void(QPainter&)>& f) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter must be finished before the image is saved, hence the inner block.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        f(p);
    }
    return savePicture(image, folder, name);
}

// Round ends and joins; strokes reach half the width beyond their end points.
QPen ink(qreal width, QColor c = kInk) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A small landscape photo: frame, hills and sun, in a w x h box.
void photo(QPainter& p, const QRectF& r, const QColor& c, qreal pen) {
    // All measures except the pen width are fractions of r, so the same drawing serves from 14 to
    // 212 pixels wide. The pen and brush are left changed, so callers set their own before drawing
    // on.
    p.setPen(ink(pen, c));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, r.width() * 0.08, r.width() * 0.08);
    QPainterPath hills;
    hills.moveTo(r.left() + r.width() * 0.08, r.bottom() - r.height() * 0.12);
    hills.lineTo(r.left() + r.width() * 0.38, r.top() + r.height() * 0.45);
    hills.lineTo(r.left() + r.width() * 0.58, r.top() + r.height() * 0.68);
    hills.lineTo(r.left() + r.width() * 0.72, r.top() + r.height() * 0.55);
    hills.lineTo(r.right() - r.width() * 0.08, r.bottom() - r.height() * 0.12);
    hills.closeSubpath();
    p.setBrush(c);
    p.drawPath(hills);
    // Taken from the height alone and used for both radii, so the sun stays round in a box that is
    // not square.
    const qreal s = r.height() * 0.18;
    p.drawEllipse(QPointF(r.left() + r.width() * 0.72, r.top() + r.height() * 0.3), s, s);
}

// Draws with whatever pen is set; head is the length of the two barbs.
void arrow(QPainter& p, QPointF from, QPointF to, qreal head) {
    p.drawLine(from, to);
    // Runs backwards from the tip. Changing the length or angle of a QLineF keeps its first point,
    // so both barbs stay fixed to the tip while they swing 35 degrees to either side of the shaft.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(head);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(head);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// Paints the icons one after another, each on 32 x 32 pixels; the && chain stops at the first that
// cannot be saved.
bool tabIcons(const QString& folder) {
    return make(folder, "Convert Colors.png", 32, 32,
                [](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    // Screen mode adds the discs up like coloured light, so the overlaps turn
                    // brighter instead of the last disc hiding the others.
                    p.setCompositionMode(QPainter::CompositionMode_Screen);
                    p.setBrush(QColor(230, 70, 70, 220));
                    p.drawEllipse(QPointF(12, 12), 8, 8);
                    p.setBrush(QColor(70, 210, 90, 220));
                    p.drawEllipse(QPointF(20, 12), 8, 8);
                    p.setBrush(QColor(80, 120, 240, 220));
                    p.drawEllipse(QPointF(16, 20), 8, 8);
                }) &&
           make(folder, "blurtofx.png", 32, 32,
                [](QPainter& p) {
                    // A sharp triangle beside a soft dot.
                    p.setPen(ink(2));
                    p.setBrush(Qt::NoBrush);
                    p.drawPolygon(QPolygonF({QPointF(4, 25), QPointF(13, 7), QPointF(20, 25)}));
                    // The gradient reaches full transparency at radius 7, the same as the ellipse
                    // below, so the dot has no visible rim.
                    QRadialGradient g(QPointF(23, 14), 7);
                    g.setColorAt(0, QColor(232, 232, 232, 230));
                    g.setColorAt(1, QColor(232, 232, 232, 0));
                    p.setPen(Qt::NoPen);
                    p.setBrush(g);
                    p.drawEllipse(QPointF(23, 14), 7, 7);
                }) &&
           make(folder, "Watermark.png", 32, 32,
                [](QPainter& p) {
                    photo(p, QRectF(3, 5, 26, 20), QColor(232, 232, 232, 150), 1.5);
                    // Replaces the faint pen left by photo(), so the W stands out over the
                    // picture.
                    p.setPen(ink(2.2));
                    p.drawPolyline(QPolygonF({QPointF(8, 13), QPointF(11.5, 23), QPointF(16, 15),
                                              QPointF(20.5, 23), QPointF(24, 13)}));
                }) &&
           make(folder, "Rotate.png", 32, 32,
                [](QPainter& p) {
                    p.setPen(ink(2.5));
                    p.setBrush(Qt::NoBrush);
                    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three
                    // o'clock. Starting at 100 and sweeping 290 degrees leaves a gap of 70 at the
                    // upper right.
                    p.drawArc(QRectF(6, 6, 20, 20), 100 * 16, 290 * 16);
                    p.setPen(Qt::NoPen);
                    p.setBrush(kInk);
                    // The arrowhead covers the arc's start, near (14, 6), and points right into
                    // the gap.
                    p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(19, 6.5), QPointF(12, 11)}));
                }) &&
           make(folder, "RoundImage.png", 32, 32,
                [](QPainter& p) {
                    p.setPen(ink(2));
                    p.setBrush(Qt::NoBrush);
                    p.drawEllipse(QRectF(3, 3, 26, 26));
                    photo(p, QRectF(9, 10, 14, 12), kInk, 1.2);
                }) &&
           make(folder, "HistoImage.png", 32, 32,
                [](QPainter& p) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(kInk);
                    // Bar heights in pixels. Bars stand 3 apart and are 2.4 wide, all with their
                    // foot at y 28; the tallest, 24, tops out at y 4, and the ninth ends at x
                    // 29.4. More bars would leave the 32-pixel icon.
                    const int heights[] = {6, 11, 18, 24, 20, 13, 9, 15, 7};
                    for (int i = 0; i < 9; ++i)
                        p.drawRect(QRectF(3 + i * 3, 28 - heights[i], 2.4, heights[i]));
                    p.setPen(ink(1.2));
                    p.drawLine(QPointF(2, 28.5), QPointF(30, 28.5));
                }) &&
           make(folder, "Resize.png", 32, 32,
                [](QPainter& p) {
                    p.setPen(ink(1.6));
                    p.setBrush(Qt::NoBrush);
                    p.drawRect(QRectF(3, 13, 16, 16));
                    // The dashed square shares its left and bottom edges with the solid one, and
                    // the arrow runs from the small size towards the large.
                    p.setPen(QPen(kInk, 1.4, Qt::DashLine));
                    p.drawRect(QRectF(3, 3, 26, 26));
                    p.setPen(ink(2));
                    arrow(p, QPointF(13, 19), QPointF(25, 7), 5);
                }) &&
           make(folder, "RemoveTag.png", 32, 32,
                [](QPainter& p) {
                    QPainterPath tag;
                    tag.moveTo(4, 10);
                    tag.lineTo(18, 10);
                    tag.lineTo(27, 16);
                    tag.lineTo(18, 22);
                    tag.lineTo(4, 22);
                    tag.closeSubpath();
                    p.setPen(ink(1.8));
                    p.setBrush(Qt::NoBrush);
                    p.drawPath(tag);
                    p.drawLine(QPointF(8, 13), QPointF(14, 19));
                    p.drawLine(QPointF(14, 13), QPointF(8, 19));
                }) &&
           make(folder, "SaveAs.png", 32, 32, [](QPainter& p) {
               p.setPen(ink(2));
               p.setBrush(Qt::NoBrush);
               // An open tray; the arrow stops at y 22, short of its floor at 28.
               p.drawPolyline(QPolygonF({QPointF(4, 18), QPointF(4, 28), QPointF(28, 28), QPointF(28, 18)}));
               arrow(p, QPointF(16, 3), QPointF(16, 22), 6);
           });
}

bool selectorAndSwitch(const QString& folder) {
    // Returns the painting function for one state. The inner lambda copies the flag, because the
    // parameter is gone by the time make() calls it.
    auto sw = [](bool on) {
        return [on](QPainter& p) {
            // 74 x 32 (drawn at half size). The left picture has the knob left, by "OFF" (the preview
            // leaves the adjustments out); the right one has it right, by "ON".
            const QRectF track(1, 1, 72, 30);
            p.setPen(QPen(QColor(200, 200, 200, 170), 2));
            p.setBrush(on ? QColor(70, 120, 200, 220) : QColor(25, 25, 25, 210));
            p.drawRoundedRect(track, 15, 15);
            // Spans y 3 to 29, exactly the knob's height.
            QLinearGradient g(0, 3, 0, 29);
            g.setColorAt(0, QColor(250, 250, 250));
            g.setColorAt(1, QColor(195, 195, 195));
            p.setPen(QPen(QColor(40, 40, 40, 200), 1));
            p.setBrush(g);
            // The knob is 26 wide, so it covers 3 to 29 or 45 to 71; both leave 2 to the track's
            // edge at 1 or 73.
            p.drawEllipse(QRectF(on ? 45 : 3, 3, 26, 26));
        };
    };
    return make(folder, "PreferencesSelector1.png", 67, 54,
                [](QPainter& p) {
                    p.setPen(QPen(QColor(255, 255, 255, 55), 1));
                    p.setBrush(QColor(255, 255, 255, 36));
                    // The half-pixel offset centres the 1-pixel outline on whole pixels, which
                    // keeps it sharp along the image's border.
                    p.drawRoundedRect(QRectF(0.5, 0.5, 66, 53), 6, 6);
                }) &&
           make(folder, "HUD2-tools-switchLeft-N@2x.tiff", 74, 32, sw(false)) &&
           make(folder, "HUD2-tools-switchRight-N@2x.tiff", 74, 32, sw(true));
}

bool mainWindow(const QString& folder) {
    const QColor grey(110, 110, 110);
    return make(folder, "Topbar_color.png", 2, 36,
                [](QPainter& p) {
                    // The shade changes only from top to bottom, so both columns are the same.
                    QLinearGradient g(0, 0, 0, 36);
                    g.setColorAt(0, QColor(78, 78, 80));
                    g.setColorAt(1, QColor(46, 46, 48));
                    p.fillRect(0, 0, 2, 36, g);
                }) &&
           make(folder, "slidersmall.png", 34, 26,
                [&](QPainter& p) { photo(p, QRectF(2, 2, 30, 22), grey, 2.5); }) &&
           make(folder, "sliderbig.png", 62, 46,
                [&](QPainter& p) { photo(p, QRectF(2, 2, 58, 42), grey, 3); }) &&
           make(folder, "ConvertImage.png", 128, 128,
                [](QPainter& p) {
                    const QColor c(200, 200, 200);
                    // The two photos lie on a diagonal, upper left and lower right, and the arrow
                    // runs through the free space between them.
                    photo(p, QRectF(8, 14, 58, 44), c, 3);
                    photo(p, QRectF(62, 70, 58, 44), c, 3);
                    p.setPen(ink(5, c));
                    arrow(p, QPointF(40, 70), QPointF(58, 92), 12);
                }) &&
           make(folder, "dragbackground.png", 512, 512, [](QPainter& p) {
               const QColor c(150, 150, 150);
               QPen dash(c, 10, Qt::DashLine, Qt::RoundCap);
               // Dash lengths are multiples of the pen width: 30 pixels on and 25 off at width 10.
               // The round caps add 5 at each end, so about 40 and 15 are seen. This must be
               // adjusted if the width changes.
               dash.setDashPattern({3.0, 2.5});
               p.setPen(dash);
               p.setBrush(Qt::NoBrush);
               p.drawRoundedRect(QRectF(20, 20, 472, 472), 60, 60);
               photo(p, QRectF(150, 250, 212, 160), c, 9);
               p.setPen(ink(16, c));
               // The tip ends at y 215, leaving a gap above the photo, whose frame starts at 250.
               arrow(p, QPointF(256, 80), QPointF(256, 215), 45);
           });
}

} // namespace

// Stops at the first group that fails, so later pictures may not be written when the result is
// false.
bool paintWindowPictures(const QString& folder) {
    return tabIcons(folder) && selectorAndSwitch(folder) && mainWindow(folder);
}

} // namespace art
