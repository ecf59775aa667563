/*
 * Draws the main window's static artwork with functions that take a painter and a size and keep no
 * state. PaintCanvas holds such a function and runs it on each paint event with the widget's
 * current size, so positions are worked out afresh after a resize.
 */
#include "app/MainWindowPaint.h"

#include "core/Translations.h"
#include "widgets/BundleResources.h"

#include <QLinearGradient>
#include <QtMath>

namespace MainWindowPaint {

namespace {
const QColor kPage(0x54, 0x54, 0x54);
} // namespace

void TopBar_Paint(QPainter& g, QSize size) {
    const QImage& pic = BundleResources::Topbar_color();
    if (pic.isNull()) return;
    // The 2 x 36 strip stretched over the bar; the bar's last row stays unpainted.
    g.drawImage(QRect(0, 0, size.width() * 2, 36), pic, QRect(0, 0, 2, 36));
}

void Canvas1_Paint(QPainter& g, QSize) {
    g.setOpacity(0.7);
    g.drawImage(QRect(0, 0, 16, 13), BundleResources::slidersmall());
}

void Canvas2_Paint(QPainter& g, QSize) {
    g.setOpacity(0.7);
    g.drawImage(QRect(0, 0, 21, 15), BundleResources::sliderbig());
}

// The picture is a square raised 25 pixels above centre, which puts the baseline 25 pixels below
// its bottom edge. For 846 x 350 and a text 300 wide, S is 200, the picture starts at (323, 50),
// textLeft is 283 and baseline 275.
DropZoneGeometry dropZoneGeometry(QSize size, int textWidth) {
    const double W = size.width(), H = size.height();
    const double S = H / 1.75;
    DropZoneGeometry d;
    d.picture = QRect(qRound(W / 2 - S / 2), qRound(H / 2 - (S + 50) / 2), qRound(S), qRound(S));
    d.textLeft = qRound(W / 2 + 10 - textWidth / 2.0);
    d.baseline = qRound(S / 2 + H / 2);
    return d;
}

void DragCanvas_Paint(QPainter& g, QSize size) {
    g.fillRect(QRect(QPoint(0, 0), size), kPage);
    QFont font = g.font();
    font.setPixelSize(32);
    g.setFont(font);
    const QString text = Translations::_DropImagesHere();
    // Measured after the font is set, so the width matches the text drawn.
    const DropZoneGeometry d = dropZoneGeometry(size, g.fontMetrics().horizontalAdvance(text));
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.setOpacity(0.4);
    g.drawImage(d.picture, BundleResources::dragbackground());
    g.setOpacity(1.0);
    // A darker copy one pixel lower is the text's shadow.
    g.setPen(QColor(50, 50, 50));
    g.drawText(QPoint(d.textLeft, d.baseline + 1), text);
    g.setPen(QColor(130, 130, 130));
    g.drawText(QPoint(d.textLeft, d.baseline), text);
}

void DragCanvas1_Paint(QPainter& g, QSize size) {
    g.fillRect(QRect(QPoint(0, 0), size), kPage);
}

void BottomBar_Paint(QPainter& g, QSize content) {
    // With a content height of 472 the bar covers rows 445 to 471.
    const QRect bar(0, content.height() - kBottomBarHeight, content.width(), kBottomBarHeight);
    QLinearGradient grad(bar.topLeft(), bar.bottomLeft());
    grad.setColorAt(0, QColor(78, 78, 80));
    grad.setColorAt(1, QColor(46, 46, 48));
    g.fillRect(bar, grad);
    g.setPen(QColor(30, 30, 32));
    g.drawLine(bar.topLeft(), bar.topRight());
}

} // namespace MainWindowPaint

// The function must not be empty: calling an empty std::function throws.
PaintCanvas::PaintCanvas(Paint paint, QWidget* parent) : QWidget(parent), paint_(std::move(paint)) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
}

void PaintCanvas::paintEvent(QPaintEvent*) {
    QPainter g(this);
    paint_(g, size());
}
