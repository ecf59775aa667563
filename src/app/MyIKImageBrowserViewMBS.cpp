#include "app/MyIKImageBrowserViewMBS.h"

#include "app/FileListModel.h"
#include "app/ImageInfoPopup.h"
#include "app/MainWindow.h"
#include "app/ShellLinks.h"
#include "app/ThumbnailDelegate.h"
#include "app/ThumbnailLoader.h"
#include "batch/BatchHooks.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "core/Translations.h"
#include "engine/encoderEngine.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

MyIKImageBrowserViewMBS::MyIKImageBrowserViewMBS(FileList* files, QWidget* parent) : QListView(parent) {
    setObjectName(QStringLiteral("Imagebrowser"));
    model_ = new FileListModel(files, this);
    delegate_ = new ThumbnailDelegate(model_, this);
    loader_ = new ThumbnailLoader(ThumbnailLoader::defaultWorkers(), this);
    setModel(model_);
    setItemDelegate(delegate_);

    // A grid of equal cells that the user neither reorders nor drops onto; files are dropped on
    // the main window, and thumbnails dragged out carry nothing.
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setUniformItemSizes(true);
    setSpacing(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionRectVisible(true);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ThumbnailDelegate::backgroundColor());
    pal.setColor(QPalette::Window, ThumbnailDelegate::backgroundColor());
    setPalette(pal);
    viewport()->setAutoFillBackground(true);

    requestTimer_.setSingleShot(true);
    requestTimer_.setInterval(kRequestIntervalMs);
    connect(&requestTimer_, &QTimer::timeout, this, &MyIKImageBrowserViewMBS::requestThumbnails);
    connect(loader_, &ThumbnailLoader::finished, this, &MyIKImageBrowserViewMBS::thumbnailFinished);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            &MyIKImageBrowserViewMBS::scheduleThumbnails);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &MyIKImageBrowserViewMBS::scheduleThumbnails);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &MyIKImageBrowserViewMBS::scheduleThumbnails);
    connect(model_, &QAbstractItemModel::modelReset, this, &MyIKImageBrowserViewMBS::scheduleThumbnails);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MyIKImageBrowserViewMBS::Event_selectionDidChange);
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { Event_cellWasDoubleClickedAtIndex(index.row()); });
    applyGeometry();
}

MyIKImageBrowserViewMBS::~MyIKImageBrowserViewMBS() {
    // The loader waits for the thumbnails in work; none of them may reach the model after it.
    loader_->disconnect(this);
    delete loader_;
    loader_ = nullptr;
}

void MyIKImageBrowserViewMBS::setFiles(FileList* files) {
    model_->setFiles(files);
}

// Zoom and geometry ---------------------------------------------------------------------------

void MyIKImageBrowserViewMBS::setZoomValue(double zoom) {
    zoom = std::clamp(zoom, 0.0, 1.0);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    applyGeometry();
}

int MyIKImageBrowserViewMBS::thumbnailSide() const {
    return CellGeometry::forZoom(zoom_).side;
}

int MyIKImageBrowserViewMBS::thumbnailPixelSide() const {
    // Made at the size they are shown, so painting is a plain copy; while the zoom changes, the
    // painter scales the ones of the last size until the new ones come.
    return int(std::lround(thumbnailSide() * devicePixelRatioF()));
}

void MyIKImageBrowserViewMBS::applyGeometry() {
    const CellGeometry g = CellGeometry::forZoom(zoom_);
    delegate_->setGeometry(g, thumbnailPixelSide());
    setGridSize(g.cell);
    verticalScrollBar()->setSingleStep(std::max(8, g.cell.height() / 4));
    scheduleThumbnails();
}

// Thumbnails -----------------------------------------------------------------------------------

void MyIKImageBrowserViewMBS::scheduleThumbnails() {
    // At most one request pass per interval, also during a long scroll: the timer is not
    // restarted while it runs.
    if (!requestTimer_.isActive()) requestTimer_.start();
}

int MyIKImageBrowserViewMBS::firstRowBelow(int y) const {
    // Cells are laid out row after row, so their bottoms only grow with the index.
    int lo = 0, hi = model_->rowCount();
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (visualRect(model_->index(mid)).bottom() < y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

std::pair<int, int> MyIKImageBrowserViewMBS::visibleRows() const {
    const int rows = model_->rowCount();
    const int height = viewport()->height();
    const int first = firstRowBelow(0);
    if (rows == 0 || height <= 0 || first >= rows) return {-1, -1};
    int last = first;
    while (last + 1 < rows && visualRect(model_->index(last + 1)).top() < height)
        ++last;
    return {first, last};
}

void MyIKImageBrowserViewMBS::requestThumbnails() {
    if (!isVisible() || !loader_) return;
    const int rows = model_->rowCount();
    const int height = viewport()->height();
    if (rows == 0 || height <= 0) {
        loader_->setQueue({});
        return;
    }
    // The rows on the screen first, then those up to two screens below, then above.
    const auto [first, last] = visibleRows();
    const int nearFirst = firstRowBelow(-2 * height);
    int nearLast = std::max(last, first);
    while (nearLast + 1 < rows && visualRect(model_->index(nearLast + 1)).top() < 3 * height)
        ++nearLast;
    QVector<int> order;
    if (first >= 0) {
        for (int r = first; r <= last; ++r)
            order << r;
        for (int r = last + 1; r <= nearLast; ++r)
            order << r;
        for (int r = first - 1; r >= nearFirst; --r)
            order << r;
    }
    const int side = thumbnailPixelSide();
    QVector<ThumbnailRequest> wanted;
    for (int r : std::as_const(order)) {
        const quint64 id = model_->idAt(r);
        if (model_->hasThumbnail(id, side) || model_->thumbnailFailed(id)) continue;
        wanted.push_back({id, model_->pathAt(r), side});
    }
    loader_->setQueue(wanted);
}

void MyIKImageBrowserViewMBS::thumbnailFinished(const ThumbnailResult& result) {
    model_->setThumbnail(result.request.id, result.request.side, result.image);
}

void MyIKImageBrowserViewMBS::reloadData() {
    viewport()->update();
    scheduleThumbnails();
}

void MyIKImageBrowserViewMBS::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    scheduleThumbnails();
}

void MyIKImageBrowserViewMBS::showEvent(QShowEvent* event) {
    QListView::showEvent(event);
    scheduleThumbnails();
}

// Events ---------------------------------------------------------------------------------------

int MyIKImageBrowserViewMBS::Event_numberOfItems() const {
    return model_->rowCount();
}

void MyIKImageBrowserViewMBS::Event_cellWasDoubleClickedAtIndex(int index) {
    const FileListModel::Item* item = model_->itemAtIndex(index);
    if (!item) return;
    // The popup points at the last mouse position over the main window.
    GlobalFunctions::ShowPOPUP1(GlobalProperties::mouseposX, GlobalProperties::mouseposY,
                                item->imageRepresentation);
}

void MyIKImageBrowserViewMBS::Event_removeItemsAtIndexes(const QVector<int>& indexes) {
    // Not while a batch runs, nor while a cancelled engine still finishes its file: it walks the
    // list until its thread ends.
    if (GlobalProperties::isConverting || encoderEngine::batchAlive()) return;
    QVector<int> rows = indexes;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    QVector<quint64> ids;
    for (int r : std::as_const(rows))
        if (const quint64 id = model_->idAt(r)) ids << id;
    if (ids.isEmpty()) return;
    FileList* files = model_->files();
    files->remove(ids);
    if (files->count() == 0) ShellLinks::changeViewtoDragndrop();
}

void MyIKImageBrowserViewMBS::Event_selectionDidChange() {
    ShellLinks::HidePopup();
    ShellLinks::updateCountCanvas();
}

void MyIKImageBrowserViewMBS::Event_cellWasRightClickedAtIndex(int index) {
    // The entry is held by its id: the list may change while the menu is open.
    const quint64 id = model_->idAt(index);
    if (!id) return;
    const QString mark = Translations::_MarkasConverted();
    const QString unmark = Translations::_UnMarkasConverted();
    const QString chosen = batch::batchHooks().choosePopupItem({mark, unmark});
    if (chosen.isEmpty()) return;
    FileList* files = model_->files();
    if (chosen == mark)
        files->setSubtitle(id, Translations::_Ready());
    else if (chosen == unmark)
        files->setSubtitle(id, QString());
    else
        return;
    reloadData();
}

void MyIKImageBrowserViewMBS::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) &&
        event->modifiers() == Qt::NoModifier) {
        QVector<int> rows;
        for (const QModelIndex& i : selectionModel()->selectedIndexes())
            rows << i.row();
        if (!rows.isEmpty()) Event_removeItemsAtIndexes(rows);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void MyIKImageBrowserViewMBS::mousePressEvent(QMouseEvent* event) {
    // A press means the mouse is there: the popup and the menu open at it.
    if (auto* main = qobject_cast<MainWindow*>(window())) {
        const QPoint p = main->mapFromGlobal(event->globalPosition().toPoint());
        main->Event_MouseMove(p.x(), p.y());
    }
    // A right click opens the cell's menu and leaves the selection as it is.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void MyIKImageBrowserViewMBS::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListView::mouseDoubleClickEvent(event);
}

void MyIKImageBrowserViewMBS::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) Event_cellWasRightClickedAtIndex(index.row());
    event->accept();
}
