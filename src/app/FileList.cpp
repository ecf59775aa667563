/*
 * Keeps the entries in order behind a read/write lock and names each by an id that stays the same
 * when its index shifts. Readers get copies, so nothing they hold changes under them. Writers
 * change the list under the lock and emit their signal after releasing it, because a directly
 * connected slot that reads the list would otherwise block on that lock.
 */
#include "app/FileList.h"

#include "app/Translations.h"

#include <algorithm>

FileList::FileList(QObject* parent) : QObject(parent) {}

QVector<quint64> FileList::append(const QStringList& paths) {
    QVector<quint64> ids;
    int first = 0;
    {
        QWriteLocker w(&lock_);
        // The index of the first new row: two paths added to three entries are announced as (3,
        // 2).
        first = entries_.size();
        for (const QString& p : paths) {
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
    int removed = 0;
    {
        QWriteLocker w(&lock_);
        // Entries that stay keep their order. The count is of entries really removed, so unknown
        // or repeated ids add nothing to it.
        auto end = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return ids.contains(e.id); });
        removed = int(entries_.end() - end);
        entries_.erase(end, entries_.end());
    }
    if (removed) Q_EMIT entriesRemoved();
    return removed;
}

void FileList::clear() {
    bool had = false;
    {
        QWriteLocker w(&lock_);
        had = !entries_.isEmpty();
        entries_.clear();
    }
    if (had) Q_EMIT entriesRemoved();
}

QString FileList::readyMark() { return Translations::_Ready(); }

bool FileList::isReady(const QString& subtitle) {
    return subtitle.compare(readyMark(), Qt::CaseInsensitive) == 0;
}
