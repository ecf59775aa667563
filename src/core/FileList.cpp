/*
 * Keeps the entries in one vector behind a read-write lock and names each by an id that outlives
 * changes of position. Writers change the vector inside an inner block and emit their signal after
 * it closes, because a directly connected slot may call back into the list and the lock is not
 * recursive. Readers hand out copies, so a result can be out of date but never half changed.
 */
#include "core/FileList.h"

#include "core/Translations.h"

#include <QSet>

#include <algorithm>

FileList::FileList(QObject* parent) : QObject(parent) {}

QVector<quint64> FileList::append(const QStringList& paths) {
    QVector<quint64> ids;
    int first = 0;
    {
        QWriteLocker w(&lock_);
        first = entries_.size();
        for (const QString& p : paths) {
            // Both lines use the same id; only the second advances it. Ids start at 1 and are not
            // reused, even after clear(). Two paths added to a new list give ids 1 and 2 with
            // first = 0.
            entries_.push_back({nextId_, p, {}});
            ids.push_back(nextId_++);
        }
    }
    if (!ids.isEmpty()) Q_EMIT entriesAdded(first, ids.size());
    return ids;
}

int FileList::count() const {
    QReadLocker r(&lock_);
    return entries_.size();
}

std::optional<FileList::Entry> FileList::at(int index) const {
    QReadLocker r(&lock_);
    // The list may shrink between a caller's count() and this call, so a stale index gives
    // nullopt.
    if (index < 0 || index >= entries_.size()) return std::nullopt;
    return entries_[index];
}

std::optional<FileList::Entry> FileList::byId(quint64 id) const {
    QReadLocker r(&lock_);
    for (const Entry& e : entries_)
        if (e.id == id) return e;
    return std::nullopt;
}

QVector<FileList::Entry> FileList::entries() const {
    QReadLocker r(&lock_);
    return entries_;
}

bool FileList::setSubtitle(quint64 id, const QString& subtitle) {
    {
        QWriteLocker w(&lock_);
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
        if (it == entries_.end()) return false;
        it->subtitle = subtitle;
    }
    Q_EMIT subtitleChanged(id, subtitle);
    return true;
}

int FileList::remove(const QVector<quint64>& ids) {
    QVector<quint64> gone;
    {
        const QSet<quint64> wanted(ids.begin(), ids.end());
        QWriteLocker w(&lock_);
        // The test also records the ids that go, in list order; survivors keep their order. With
        // entries 1, 2, 3, removing {3, 1, 1, 9} records 1 and 3 and returns 2.
        auto end = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
            if (!wanted.contains(e.id)) return false;
            gone.push_back(e.id);
            return true;
        });
        entries_.erase(end, entries_.end());
    }
    if (!gone.isEmpty()) Q_EMIT entriesRemoved(gone);
    return int(gone.size());
}

void FileList::clear() {
    QVector<quint64> gone;
    {
        QWriteLocker w(&lock_);
        for (const Entry& e : entries_)
            gone.push_back(e.id);
        entries_.clear();
    }
    if (!gone.isEmpty()) Q_EMIT entriesRemoved(gone);
}

QString FileList::readyMark() { return Translations::_Ready(); }

bool FileList::isReady(const QString& subtitle) {
    // Compares with the mark of the table installed now, not the one in use when the subtitle was
    // written.
    return subtitle.compare(readyMark(), Qt::CaseInsensitive) == 0;
}
