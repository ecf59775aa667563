#pragma once
// What a drop on the main window brings: the picture files of the dropped files and folders.
//
// The rules: the dropped items are walked in order until one that has no file (picture data
// dragged from another program). A dropped file is taken when its extension is not "pdf" (in any
// case) and it holds a picture. A dropped folder is scanned through a last-in-first-out work list
// that starts with the folder: a file taken from it is collected when it holds a picture (PDF
// included); a folder gives its entries by name until its first symbolic link (the platform's
// alias), which ends that folder's entries, so links are never followed and a loop of links ends
// at its first link. Hidden entries (names starting with ".": caches, thumbnails, version
// control) are passed over. The whole drop is refused when its first item has no file or is a
// bundle (an application or another package folder).
//
// collectDropped() is a pure function of the file system (any thread). DropScan runs it off the
// GUI thread, hands what it finds to the GUI thread in batches and ends with exactly one
// finished() for every start(); a DropScan that goes away stops its scan and waits for it.

#include <QMimeData>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

template <typename T> class QFutureWatcher;

struct DroppedItem {
    QString path; // the local path; empty when the item has no file
    bool hasFile() const { return !path.isEmpty(); }
};

// The dropped items in drag order; data without a file (or a non-local address) is an item
// without a file.
QVector<DroppedItem> droppedItems(const QMimeData* mime);
// A folder the system treats as one document: an application or another package.
bool isBundle(const QString& path);
// Whether a drop of these items is taken at all: the first item has a file and is no bundle.
bool dropAcceptable(const QVector<DroppedItem>& items);

// The picture files the items bring, in the order of the rules above. cancel (may be null) is
// polled between entries; batch (may be empty) is called with the pictures of every kBatchSize
// files tested.
QStringList collectDropped(const QVector<DroppedItem>& items, const std::atomic<bool>* cancel = nullptr,
                           const std::function<void(const QStringList&)>& batch = {});

class DropScan : public QObject {
    Q_OBJECT
public:
    explicit DropScan(QObject* parent = nullptr);
    ~DropScan() override;

    // Starts scanning; false (nothing started) while a scan runs.
    bool start(const QVector<DroppedItem>& items);
    bool isRunning() const { return running_; }
    // Stops the running scan at its next entry; finished() still comes, with cancelled set.
    void cancel();
    // The files found so far by the running scan.
    int collectedCount() const { return collected_; }

    static constexpr int kBatchSize = 64;

Q_SIGNALS:
    // Everything found, in order (what was found before a cancel, when cancelled).
    void finished(const QStringList& collected, bool cancelled);

private:
    QFutureWatcher<QStringList>* watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    int collected_ = 0;
    bool running_ = false;
};
