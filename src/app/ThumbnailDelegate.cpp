/*
 * Paints one cell of the thumbnail browser: selection frame, picture or placeholder sheet, then
 * name and state line. CellGeometry turns a zoom value into rectangles relative to the cell's
 * corner, and paint moves them to the cell's place in the view. Pictures come from the model by
 * file id and pixel side, so setGeometry must supply a side that suits the geometry. The same
 * geometry answers sizeHint, which keeps layout and painting in step.
 */
#include "app/ThumbnailDelegate.h"

#include "app/FileListModel.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The browser's colours: the background a 34 % grey, names in light grey, the state in green.
const QColor kBackground = QColor::fromRgbF(0.34f, 0.34f, 0.34f);
const QColor kTitle(0xAA, 0xAA, 0xAA);
const QColor kSubtitle = QColor::fromRgbF(0.0f, 0.7f, 0.0f);
const QColor kSelection(255, 255, 255, 46);
const QColor kSelectionFrame(255, 255, 255, 110);

// Must stay wider than the selection frame, which reaches 5 beyond the image square, and than the
// shadow, which reaches 4 below the picture.
constexpr int kMargin = 8; // around the square inside the cell
constexpr int kTitleHeight = 16;
constexpr int kSubtitleHeight = 14;
constexpr int kShadow = 3; // the shadow's offset down and right

// For a square of 144 the sheet is 86 x 108 and the text is capped at 16 pixels; for 32 it is 19 x
// 24 with text at the minimum of 8.
void paintPlaceholder(QPainter* p, const QRect& area, const QString& extension, bool failed) {
    // A sheet of paper: the picture is still coming, or cannot be shown (then its kind on it).
    const int w = std::max(8, area.width() * 3 / 5), h = std::max(10, area.height() * 3 / 4);
    const QRect sheet(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
    p->setPen(QPen(QColor(255, 255, 255, failed ? 90 : 40), 1));
    p->setBrush(QColor(255, 255, 255, failed ? 30 : 12));
    p->drawRoundedRect(sheet, 3, 3);
    if (!failed || extension.isEmpty()) return;
    QFont f = p->font();
    f.setPixelSize(std::clamp(w / 4, 8, 16));
    f.setBold(true);
    p->setFont(f);
    p->setPen(QColor(255, 255, 255, 150));
    p->drawText(sheet, Qt::AlignCenter, extension.toUpper());
}

} // namespace

CellGeometry CellGeometry::forZoom(double zoom) {
    CellGeometry g;
    zoom = std::clamp(zoom, 0.0, 1.0);
    // Sides run from 32 to 256. Zoom 0.5 gives 32 + 112 = 144 and a cell of 160 x 194.
    g.side = int(std::lround(32 + zoom * 224));
    g.cell = QSize(g.side + 2 * kMargin, g.side + 2 * kMargin + kTitleHeight + kSubtitleHeight + 4);
    g.imageArea = QRect(kMargin, kMargin, g.side, g.side);
    // QRect::bottom() is the last row inside the rectangle. For side 144 it is 151, so the title
    // starts at 156 and the subtitle at 172, leaving 8 rows below.
    g.titleRect = QRect(2, g.imageArea.bottom() + 5, g.cell.width() - 4, kTitleHeight);
    g.subtitleRect = QRect(2, g.titleRect.bottom() + 1, g.cell.width() - 4, kSubtitleHeight);
    return g;
}

QRect CellGeometry::fitted(QSize picture, const QRect& area, double maxScale) {
    if (picture.isEmpty() || area.isEmpty()) return {};
    // The tightest limit wins: 400 x 300 in a 144 square becomes 144 x 108, while 20 x 10 with
    // maxScale 2 stops at 40 x 20. A very thin picture keeps at least one pixel each way.
    const double scale = std::min(
        {double(area.width()) / picture.width(), double(area.height()) / picture.height(), maxScale});
    const int w = std::max(1, int(std::lround(picture.width() * scale)));
    const int h = std::max(1, int(std::lround(picture.height() * scale)));
    return QRect(area.left() + (area.width() - w) / 2, area.top() + (area.height() - h) / 2, w, h);
}

ThumbnailDelegate::ThumbnailDelegate(FileListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), g_(CellGeometry::forZoom(0.5)) {
    titleFont_.setPixelSize(11);
    subtitleFont_.setPixelSize(10);
}

void ThumbnailDelegate::setGeometry(const CellGeometry& g, int pixelSide) {
    // Only stores the values and sends no signal, so the caller has to make the view lay out and
    // repaint.
    g_ = g;
    pixelSide_ = pixelSide;
}

const QColor& ThumbnailDelegate::backgroundColor() {
    return kBackground;
}

QSize ThumbnailDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return g_.cell;
}

void ThumbnailDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // The painter is shared with the other cells, so pen, brush, fonts and hints are restored at
    // the end.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPoint origin = option.rect.topLeft();
    const QRect area = g_.imageArea.translated(origin);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        p->setPen(QPen(kSelectionFrame, 1));
        p->setBrush(kSelection);
        // The half-pixel inset centres the one-pixel pen on whole pixels, which keeps the straight
        // edges sharp.
        p->drawRoundedRect(QRectF(area.adjusted(-5, -5, 5, 5)).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

    const quint64 id = index.data(FileListModel::IdRole).toULongLong();
    const QPixmap thumb = model_->thumbnail(id, pixelSide_);
    if (!thumb.isNull()) {
        // Made for the screen's pixels; a small picture is shown at most twice its own size, so
        // it does not turn to mush.
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        // A 256-pixel thumbnail at ratio 2 counts as 128. The minimum of 1 stops a tiny one from
        // rounding to an empty size, for which fitted returns no rectangle.
        const QSize logical = (QSizeF(thumb.size()) / dpr).toSize().expandedTo(QSize(1, 1));
        const QRect shown = CellGeometry::fitted(logical, area, 2.0);
        // Two translucent rectangles, offset by (2, 3) and (3, 4), form a soft shadow; they must
        // be drawn before the picture that covers them.
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0, 0, 0, 70));
        p->drawRect(shown.translated(kShadow - 1, kShadow));
        p->setBrush(QColor(0, 0, 0, 50));
        p->drawRect(shown.translated(kShadow, kShadow + 1));
        p->drawPixmap(shown, thumb);
    } else {
        const QString path = index.data(FileListModel::PathRole).toString();
        paintPlaceholder(p, area, QFileInfo(path).suffix(), model_->thumbnailFailed(id));
    }

    // Set the font before measuring, as fontMetrics() follows the painter's current font. Cutting
    // in the middle keeps the end of a long name, usually its extension, readable.
    p->setFont(titleFont_);
    p->setPen(selected ? Qt::white : kTitle);
    const QRect title = g_.titleRect.translated(origin);
    p->drawText(
        title, Qt::AlignHCenter | Qt::AlignVCenter,
        p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, title.width()));
    const QString subtitle = index.data(FileListModel::SubtitleRole).toString();
    // Without a state the line stays blank, but its room is still reserved, so cells keep one
    // height.
    if (!subtitle.isEmpty()) {
        p->setFont(subtitleFont_);
        p->setPen(kSubtitle);
        const QRect sub = g_.subtitleRect.translated(origin);
        p->drawText(sub, Qt::AlignHCenter | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(subtitle, Qt::ElideRight, sub.width()));
    }
    p->restore();
}
