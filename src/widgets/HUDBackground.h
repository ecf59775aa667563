#pragma once
// HUDBackground: a translucent panel behind text fields, tiled from the 20 x 20 bundle picture in one
// row at y 1, from x 1 in steps of 18 (tiles overlap by 2). Stateless; text fields may be its
// children. GUI thread only.

#include <QWidget>

class HUDBackground : public QWidget {
    Q_OBJECT
public:
    explicit HUDBackground(QWidget* parent = nullptr);

    // The x of every tile a background of this width draws.
    static QList<int> tilePositions(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
