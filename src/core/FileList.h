#pragma once
// The one list of input files, in display order, with each entry's state: the subtitle, whose
// text equal to the converted mark ("Ready" in English, compared without regard to case) marks
// a converted file. The browser view shows it; the engine reads it on its worker thread and
// marks entries by their stable id. All methods are thread-safe; signals are delivered queued to
// receivers on other threads, so views update on the GUI thread only.

#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class FileList : public QObject {
    Q_OBJECT
public:
    struct Entry {
        quint64 id = 0;
        QString path;     // the source's POSIX path
        QString subtitle; // empty: still to convert
    };

    explicit FileList(QObject* parent = nullptr);

    // Appends at the end (a file already in the list is added again); returns the new ids.
    QVector<quint64> append(const QStringList& paths);
    int count() const;
    std::optional<Entry> at(int index) const;
    std::optional<Entry> byId(quint64 id) const;
    QVector<Entry> entries() const;

    // False when the id is gone.
    bool setSubtitle(quint64 id, const QString& subtitle);
    // Removes these entries (any order); returns how many went.
    int remove(const QVector<quint64>& ids);
    void clear();

    // The converted mark in use, and whether a subtitle is it.
    static QString readyMark();
    static bool isReady(const QString& subtitle);

Q_SIGNALS:
    void entriesAdded(int first, int count);
    // The ids of the entries that went, in no particular order.
    void entriesRemoved(const QVector<quint64>& ids);
    void subtitleChanged(quint64 id, const QString& subtitle);

private:
    mutable QReadWriteLock lock_;
    QVector<Entry> entries_;
    quint64 nextId_ = 1;
};
