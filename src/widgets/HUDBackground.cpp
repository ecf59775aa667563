/*
 * Fills the widget's width with copies of one bundle picture.
 */
#include "widgets/HUDBackground.h"

#include "widgets/BundleResources.h"

#include <QPainter>

HUDBackground::HUDBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
}

QList<int> HUDBackground::tilePositions(int width) {
    QList<int> xs;
    // Width 40 gives 1, 19 and 37, the last tile clipped at the edge; width 0 gives none.
    for (int x = 1; x <= width; x += 18)
        xs.append(x);
    return xs;
}

void HUDBackground::paintEvent(QPaintEvent*) {
    const QImage& tile = BundleResources::HUDAlphaBackground20x20();
    if (tile.isNull()) return;
    QPainter painter(this);
    for (int x : tilePositions(width()))
        painter.drawImage(x, 1, tile);
}
