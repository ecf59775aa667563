#include "app/FileListModel.h"

#include "core/GlobalProperties.h"

#include <QFileInfo>
#include <QImage>

#include <algorithm>

FileListModel::FileListModel(FileList* files, QObject* parent) : QAbstractListModel(parent) {
    thumbnails_.setMaxCost(kCacheKilobytes);
    setFiles(files);
}

void FileListModel::setFiles(FileList* files) {
    if (files == files_) return;
    if (files_) disconnect(files_, nullptr, this, nullptr);
    beginResetModel();
    files_ = files;
    items_.clear();
    rows_.clear();
    thumbnails_.clear();
    failed_.clear();
    sidesOf_.clear();
    endResetModel();
    if (!files_) return;
    // Appends and removals happen on the GUI thread and arrive at once; the engine's marks come
    // from its thread, queued.
    connect(files_, &FileList::entriesAdded, this, &FileListModel::entriesAdded);
    connect(files_, &FileList::entriesRemoved, this, &FileListModel::entriesRemoved);
    connect(files_, &FileList::subtitleChanged, this, &FileListModel::subtitleChanged);
    resync();
}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(items_.size());
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    // Thumbnails carry nothing when dragged out, so they are not draggable at all.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= items_.size()) return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole: {
        // The view asks for the item each time it draws the cell, as a browser asks its data
        // source.
        const Item* item = const_cast<FileListModel*>(this)->itemAtIndex(row);
        return item ? item->imageTitle : QString();
    }
    case IdRole:
        return QVariant::fromValue<quint64>(items_[row].id);
    case PathRole:
        return items_[row].imageRepresentation;
    case SubtitleRole:
        return items_[row].imageSubtitle;
    case ImageUIDRole:
        return items_[row].created ? QVariant(items_[row].imageUID) : QVariant();
    case Qt::ToolTipRole:
        return items_[row].imageRepresentation;
    default:
        return {};
    }
}

const FileListModel::Item* FileListModel::itemAtIndex(int row) {
    if (row < 0 || row >= items_.size()) return nullptr;
    // The counter is a signed 32-bit value that wraps around.
    const quint32 advanced = quint32(GlobalProperties::cacheud) + quint32(row) + 1u;
    GlobalProperties::cacheud = qint32(advanced);
    Item& item = items_[row];
    if (!item.created) {
        item.imageUID = GlobalProperties::cacheud;
        item.imageTitle = QFileInfo(item.imageRepresentation).fileName();
        item.created = true;
    }
    return &item;
}

int FileListModel::rowOf(quint64 id) const {
    return rows_.value(id, -1);
}

quint64 FileListModel::idAt(int row) const {
    return row >= 0 && row < items_.size() ? items_[row].id : 0;
}

QString FileListModel::pathAt(int row) const {
    return row >= 0 && row < items_.size() ? items_[row].imageRepresentation : QString();
}

// List changes -------------------------------------------------------------------------------

void FileListModel::entriesAdded() {
    resync();
}

void FileListModel::entriesRemoved(const QVector<quint64>& ids) {
    QVector<int> rows;
    for (quint64 id : ids)
        if (const int r = rowOf(id); r >= 0) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    // Highest first, in runs of neighbouring rows, so the lower rows stay valid.
    for (int end = int(rows.size()) - 1; end >= 0;) {
        int start = end;
        while (start > 0 && rows[start - 1] == rows[start] - 1)
            --start;
        beginRemoveRows({}, rows[start], rows[end]);
        for (int i = rows[start]; i <= rows[end]; ++i)
            forget(items_[i].id);
        items_.remove(rows[start], rows[end] - rows[start] + 1);
        endRemoveRows();
        end = start - 1;
    }
    if (!rows.isEmpty()) reindex(rows.first());
}

// New entries are only ever appended: the rows take the list's entries that are not rows yet,
// in the list's order. Entries the rows still hold but the list no longer has go first (a removal
// whose signal has not arrived yet).
void FileListModel::resync() {
    const QVector<FileList::Entry> entries = files_->entries();
    QSet<quint64> listed;
    listed.reserve(entries.size());
    for (const FileList::Entry& e : entries)
        listed.insert(e.id);
    QVector<quint64> gone;
    for (const Item& item : std::as_const(items_))
        if (!listed.contains(item.id)) gone.push_back(item.id);
    if (!gone.isEmpty()) entriesRemoved(gone);

    QVector<Item> fresh;
    for (const FileList::Entry& e : entries) {
        if (rows_.contains(e.id)) continue;
        Item item;
        item.id = e.id;
        item.imageRepresentation = e.path;
        item.imageSubtitle = e.subtitle;
        fresh.push_back(item);
    }
    if (fresh.isEmpty()) return;
    const int first = int(items_.size());
    beginInsertRows({}, first, first + int(fresh.size()) - 1);
    items_ += fresh;
    reindex(first);
    endInsertRows();
}

void FileListModel::subtitleChanged(quint64 id, const QString& subtitle) {
    const int row = rowOf(id);
    if (row < 0 || items_[row].imageSubtitle == subtitle) return;
    items_[row].imageSubtitle = subtitle;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {SubtitleRole});
}

void FileListModel::reindex(int from) {
    for (auto it = rows_.begin(); it != rows_.end();)
        it = it.value() >= from ? rows_.erase(it) : std::next(it);
    for (int i = from; i < items_.size(); ++i)
        rows_.insert(items_[i].id, i);
}

// Thumbnails ---------------------------------------------------------------------------------

void FileListModel::forget(quint64 id) {
    for (int side : sidesOf_.take(id))
        thumbnails_.remove({id, side});
    failed_.remove(id);
}

QPixmap FileListModel::thumbnail(quint64 id, int side) const {
    if (const QPixmap* p = thumbnails_.object({id, side})) return *p;
    for (int other : sidesOf_.value(id))
        if (const QPixmap* p = thumbnails_.object({id, other})) return *p;
    return {};
}

bool FileListModel::hasThumbnail(quint64 id, int side) const {
    return thumbnails_.contains({id, side});
}

bool FileListModel::thumbnailFailed(quint64 id) const {
    return failed_.contains(id);
}

void FileListModel::setThumbnail(quint64 id, int side, const QImage& image) {
    const int row = rowOf(id);
    if (row < 0) return; // the entry left while its thumbnail was made
    if (image.isNull()) {
        failed_.insert(id);
    } else {
        auto* pixmap = new QPixmap(QPixmap::fromImage(image));
        const int kilobytes = std::max<qint64>(1, qint64(image.sizeInBytes()) / 1024);
        if (!thumbnails_.insert({id, side}, pixmap, kilobytes)) return; // larger than the whole cache
        QVector<int>& sides = sidesOf_[id];
        if (!sides.contains(side)) sides.push_back(side);
    }
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
}
