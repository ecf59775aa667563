#pragma once
// What a drop on the main window brings: the picture files of the dropped files and folders, by
// the rules of core/FolderScan.h (links inside a scanned folder are passed over and the folder's
// other entries still count; a dropped link is followed).
//
// droppedItems() turns the drag's data into items. DropScan runs collectDropped() off the GUI
// thread, hands what it finds to the GUI thread in batches and ends with exactly one finished()
// for every start(); a DropScan that goes away stops its scan and waits for it.

#include "core/FolderScan.h"

#include <QMimeData>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>

template <typename T> class QFutureWatcher;

// The dropped items in drag order; data without a file (or a non-local address) is an item
// without a file.
QVector<DroppedItem> droppedItems(const QMimeData* mime);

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

    static constexpr int kBatchSize = kScanBatchSize;

Q_SIGNALS:
    // Everything found, in order (what was found before a cancel, when cancelled).
    void finished(const QStringList& collected, bool cancelled);

private:
    QFutureWatcher<QStringList>* watcher_ = nullptr;
    std::shared_ptr<std::atomic<bool>> cancel_;
    int collected_ = 0;
    bool running_ = false;
};
