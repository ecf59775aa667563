#pragma once
// How one cell of the image browser looks: the thumbnail with a shadow in a square, the file's
// name under it in light grey and its state (the converted mark) in green. The delegate only
// paints; it reads the thumbnail the model keeps and never asks for one.
// GUI thread only.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QStyledItemDelegate>

class FileListModel;

// The cell's parts for a zoom value (0..1): the square side grows from 32 to 256 points.
struct CellGeometry {
    int side = 0;       // the thumbnail square's side, in points
    QSize cell;         // the whole cell: the view's grid size
    QRect imageArea;    // the square, in cell coordinates
    QRect titleRect;    // the name's line
    QRect subtitleRect; // the state's line
    static CellGeometry forZoom(double zoom);
    // The largest rectangle of picture's proportions inside area, centred, never enlarged
    // beyond maxScale times the picture's size.
    static QRect fitted(QSize picture, const QRect& area, double maxScale);
};

class ThumbnailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The model the thumbnails come from; the geometry is set by the view as its zoom changes.
    ThumbnailDelegate(FileListModel* model, QObject* parent = nullptr);
    void setGeometry(const CellGeometry& g, int pixelSide);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static const QColor& backgroundColor();

private:
    FileListModel* model_;
    CellGeometry g_;
    int pixelSide_ = 0;
    QFont titleFont_, subtitleFont_;
};
