#pragma once
// The image browser's rows: one per FileList entry, in the list's order, each carrying the
// entry's id and the browser item made for it on its first request (identifier, title,
// subtitle). The model keeps its own copy of the ids and subtitles and changes them only from
// FileList's signals, so it never reads the list while painting; the engine's marks arrive as
// queued signals from its thread. Thumbnails are kept in a cache keyed by (id, pixel side);
// a thumbnail for an id that has left the list is dropped.
//
// GUI thread only. The model does not own the FileList; the list must outlive it.

#include "core/FileList.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QSet>
#include <QVector>

class QImage;

class FileListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole, // quint64, the entry's id (what MainWindow::selectedEntries reads)
        PathRole = Qt::UserRole + 1,
        SubtitleRole = Qt::UserRole + 2,
        ImageUIDRole = Qt::UserRole + 3,
    };

    // A browser item: made on the first request for its row, then kept while the entry stays.
    struct Item {
        quint64 id = 0;
        QString imageRepresentation; // the file's path
        QString imageTitle;          // its name as a file manager shows it
        QString imageSubtitle;       // the entry's state ("Ready" when converted)
        qint32 imageUID = 0;
        bool created = false;
    };

    explicit FileListModel(FileList* files, QObject* parent = nullptr);

    FileList* files() const { return files_; }
    // Adopts another list (the same list again changes nothing): the rows follow it from now on.
    void setFiles(FileList* files);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The item of a row, made on the first request. Every request advances the program's item
    // counter (GlobalProperties::cacheud) by row + 1, and a new item takes the advanced value as
    // its identifier, so no two items made since the start share one until the counter wraps.
    // Null for a row outside the list.
    const Item* itemAtIndex(int row);
    // The row of an id, or -1.
    int rowOf(quint64 id) const;
    quint64 idAt(int row) const;
    QString pathAt(int row) const;

    // Thumbnails, by the entry's id and the pixel side they were made for.
    // The thumbnail to draw for an id: the one of this side, else one of another side (scaled
    // by the painter until the right one arrives); null when none is kept.
    QPixmap thumbnail(quint64 id, int side) const;
    bool hasThumbnail(quint64 id, int side) const;
    // Whether a thumbnail of this entry could not be made (it is not asked for again while the
    // entry stays).
    bool thumbnailFailed(quint64 id) const;
    // Keeps a made thumbnail (a null image records a failure); ignored for an id not listed.
    void setThumbnail(quint64 id, int side, const QImage& image);
    // Pixel budget of the cache, in kilobytes (least recently used thumbnails go first).
    static constexpr int kCacheKilobytes = 192 * 1024;

private:
    struct Key {
        quint64 id;
        int side;
        bool operator==(const Key& o) const { return id == o.id && side == o.side; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.id, k.side); }

    void entriesAdded();
    void entriesRemoved(const QVector<quint64>& ids);
    void subtitleChanged(quint64 id, const QString& subtitle);
    void resync();
    void reindex(int from);
    void forget(quint64 id);

    FileList* files_ = nullptr;
    QVector<Item> items_;
    QHash<quint64, int> rows_;
    mutable QCache<Key, QPixmap> thumbnails_;
    QSet<quint64> failed_;
    QHash<quint64, QVector<int>> sidesOf_; // the sides kept or tried per id
};
