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
        entries_.reserve(first + paths.size());
        indexOf_.reserve(first + paths.size());
        for (const QString& p : paths) {
            indexOf_.insert(nextId_, int(entries_.size()));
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
    const auto it = indexOf_.constFind(id);
    if (it == indexOf_.constEnd()) return std::nullopt;
    return entries_[*it];
}

QVector<FileList::Entry> FileList::byIds(const QVector<quint64>& ids) const {
    QVector<Entry> out;
    out.reserve(ids.size());
    QReadLocker r(&lock_);
    for (quint64 id : ids) {
        const auto it = indexOf_.constFind(id);
        if (it != indexOf_.constEnd()) out.push_back(entries_[*it]);
    }
    return out;
}

QVector<FileList::Entry> FileList::entries() const {
    QReadLocker r(&lock_);
    return entries_;
}

bool FileList::setSubtitle(quint64 id, const QString& subtitle) {
    {
        QWriteLocker w(&lock_);
        const auto it = indexOf_.constFind(id);
        if (it == indexOf_.constEnd()) return false;
        QString& now = entries_[*it].subtitle;
        if (now == subtitle) return true;
        now = subtitle;
    }
    Q_EMIT subtitleChanged(id, subtitle);
    return true;
}

void FileList::setAllSubtitles(const QString& subtitle) {
    bool changed = false;
    {
        QWriteLocker w(&lock_);
        for (Entry& e : entries_) {
            if (e.subtitle == subtitle) continue;
            e.subtitle = subtitle;
            changed = true;
        }
    }
    if (changed) Q_EMIT subtitlesReset(subtitle);
}

int FileList::remove(const QVector<quint64>& ids) {
    QVector<quint64> gone;
    {
        const QSet<quint64> wanted(ids.begin(), ids.end());
        QWriteLocker w(&lock_);
        int first = int(entries_.size());
        for (quint64 id : wanted) {
            const auto it = indexOf_.constFind(id);
            if (it == indexOf_.constEnd()) continue;
            first = std::min(first, *it);
            gone.push_back(id);
            indexOf_.erase(it);
        }
        const auto end = std::remove_if(entries_.begin() + first, entries_.end(),
                                        [&](const Entry& e) { return wanted.contains(e.id); });
        entries_.erase(end, entries_.end());
        reindexFrom(first);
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
        indexOf_.clear();
    }
    if (!gone.isEmpty()) Q_EMIT entriesRemoved(gone);
}

void FileList::reindexFrom(int first) {
    for (int i = first; i < entries_.size(); ++i)
        indexOf_[entries_[i].id] = i;
}

QString FileList::readyMark() {
    return Translations::_Ready();
}

bool FileList::isReady(const QString& subtitle) {
    return subtitle.compare(readyMark(), Qt::CaseInsensitive) == 0;
}
