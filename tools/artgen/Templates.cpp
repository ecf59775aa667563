// The eight toolbar templates: black shapes on a clear page, the size the buttons show them at;
// the toolbar tints them at use.
#include "Art.h"

#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>
#include <functional>

namespace art {

namespace {

// Writes one single-page PDF of w x h points and lets f draw on it, with the origin at the top
// left and y running down.
bool pdf(const QString& folder, const QString& name, qreal w, qreal h,
         const std::function<void(QPainter&)>& f) {
    const QString path = QDir(folder).filePath(name);
    {
        // The inner block destroys the painter and then the writer, so the file is closed before
        // its existence is checked.
        QPdfWriter writer(path);
        // ExactMatch keeps Qt from replacing the odd little size with a similar standard page.
        writer.setPageSize(QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72); // one unit is one point
        writer.setCreator(QStringLiteral("vantrell_artgen"));
        QPainter p;
        // begin() fails when the file cannot be opened, for example in a folder that does not
        // exist; nothing is drawn then.
        if (!p.begin(&writer)) {
            std::fprintf(stderr, "vantrell_artgen: cannot write %s\n", qPrintable(path));
            return false;
        }
        p.setRenderHint(QPainter::Antialiasing);
        f(p);
        p.end();
    }
    return QFileInfo::exists(path);
}

// Solid black with round ends and joins. The ends reach half the width past the given points, so
// coordinates must leave that margin to the page edge.
QPen line(qreal w) {
    return QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

// The calls are chained with &&, so the first template that fails stops the rest and makes the
// result false.
bool paintTemplates(const QString& folder) {
    return pdf(folder, "AddButtonTemplate.pdf", 16, 16,
               [](QPainter& p) {
                   p.setPen(line(2.6));
                   p.drawLine(QPointF(8, 2.5), QPointF(8, 13.5));
                   p.drawLine(QPointF(2.5, 8), QPointF(13.5, 8));
               }) &&
           pdf(folder, "EditLinkTemplate.pdf", 20, 20,
               [](QPainter& p) {
                   // A box with its check mark struck out: uncheck.
                   p.setPen(line(1.6));
                   p.drawRoundedRect(QRectF(2, 2, 16, 16), 3, 3);
                   p.setPen(line(2));
                   p.drawLine(QPointF(6, 10), QPointF(14, 10));
               }) &&
           pdf(folder, "RolloverDeleteTemplate.pdf", 16, 18,
               [](QPainter& p) {
                   p.setPen(line(1.6));
                   p.drawLine(QPointF(2, 4), QPointF(14, 4));
                   p.drawLine(QPointF(6, 4), QPointF(6.5, 2));
                   p.drawLine(QPointF(6.5, 2), QPointF(9.5, 2));
                   p.drawLine(QPointF(9.5, 2), QPointF(10, 4));
                   // The can is left open at the top, where the lid line drawn above closes it
                   // visually.
                   p.drawPolyline(QPolygonF(
                       {QPointF(3.5, 5), QPointF(4.5, 16.5), QPointF(11.5, 16.5), QPointF(12.5, 5)}));
                   p.drawLine(QPointF(8, 7), QPointF(8, 14));
               }) &&
           pdf(folder, "CancelButtonTemplate.pdf", 16, 16,
               [](QPainter& p) {
                   p.setPen(Qt::NoPen);
                   p.setBrush(Qt::black);
                   QPainterPath disc;
                   disc.addEllipse(QRectF(1, 1, 14, 14));
                   // The stroker turns the two lines of the cross into an outline 2.2 wide, which
                   // is then subtracted from the disc. The cross is thus a real hole, and a tint
                   // colours only the disc around it.
                   QPainterPathStroker stroker;
                   stroker.setWidth(2.2);
                   stroker.setCapStyle(Qt::RoundCap);
                   QPainterPath x;
                   x.moveTo(5, 5);
                   x.lineTo(11, 11);
                   x.moveTo(11, 5);
                   x.lineTo(5, 11);
                   p.drawPath(disc.subtracted(stroker.createStroke(x)));
               }) &&
           pdf(folder, "QLookTemplate.pdf", 26, 24,
               [](QPainter& p) {
                   QPainterPath eye;
                   eye.moveTo(2, 12);
                   // A quadratic curve reaches only halfway to its control point: from y 12
                   // towards 1 it peaks at 6.5, and the lower lid mirrors this at 17.5. The pupil,
                   // from 7.8 to 16.2, fits between them.
                   eye.quadTo(13, 1, 24, 12);
                   eye.quadTo(13, 23, 2, 12);
                   p.setPen(line(1.8));
                   p.drawPath(eye);
                   p.setPen(Qt::NoPen);
                   p.setBrush(Qt::black);
                   p.drawEllipse(QPointF(13, 12), 4.2, 4.2);
               }) &&
           pdf(folder, "TB_contentOnly.pdf", 28, 24,
               [](QPainter& p) {
                   // Three slider rows: the settings.
                   p.setPen(line(1.8));
                   // Horizontal knob positions, one per row; the rows lie at y 5, 12 and 19.
                   const qreal knobs[] = {9, 18, 12};
                   for (int i = 0; i < 3; ++i) {
                       const qreal y = 5 + i * 7;
                       p.drawLine(QPointF(3, y), QPointF(25, y));
                       p.setBrush(Qt::black);
                       p.drawEllipse(QPointF(knobs[i], y), 2.6, 2.6);
                   }
               }) &&
           pdf(folder, "MediaPlayButtonTemplate.pdf", 22, 16,
               [](QPainter& p) {
                   p.setPen(Qt::NoPen);
                   p.setBrush(Qt::black);
                   // Set right of centre on purpose of balance: the corners average x = 32 / 3,
                   // about 10.7, close to the page's middle at 11.
                   p.drawPolygon(QPolygonF({QPointF(7, 1.5), QPointF(18, 8), QPointF(7, 14.5)}));
               }) &&
           pdf(folder, "StarButtonTemplate.pdf", 17, 17, [](QPainter& p) {
               QPolygonF star;
               for (int i = 0; i < 10; ++i) {
                   // Ten corners 36 degrees apart, starting straight up, with even ones on the
                   // outer radius and odd ones on the inner. Corner 0 lands at (8.5, 1).
                   const double a = -M_PI / 2 + i * M_PI / 5;
                   const double r = (i % 2) ? 3.4 : 8.0;
                   // The centre sits at y 9, not 8.5, because the star reaches 8 up but only about
                   // 6.5 down; this evens out the margins.
                   star << QPointF(8.5 + r * std::cos(a), 9.0 + r * std::sin(a));
               }
               p.setPen(Qt::NoPen);
               p.setBrush(Qt::black);
               p.drawPolygon(star);
           });
}

} // namespace art
