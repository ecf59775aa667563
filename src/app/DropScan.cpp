#include "app/DropScan.h"

#include <QFutureWatcher>
#include <QUrl>
#include <QtConcurrent>

QVector<DroppedItem> droppedItems(const QMimeData* mime) {
    QVector<DroppedItem> items;
    if (!mime) return items;
    for (const QUrl& url : mime->urls())
        items.push_back({url.isLocalFile() ? url.toLocalFile() : QString()});
    if (items.isEmpty() && (mime->hasImage() || !mime->formats().isEmpty())) items.push_back({});
    return items;
}

// The scan off the GUI thread -------------------------------------------------------------------

DropScan::DropScan(QObject* parent) : QObject(parent) {
    watcher_ = new QFutureWatcher<QStringList>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, [this] {
        running_ = false;
        collected_ = 0;
        Q_EMIT finished(watcher_->result(), cancel_ && cancel_->load());
    });
}

DropScan::~DropScan() {
    cancel();
    watcher_->disconnect(this);
    watcher_->waitForFinished();
}

bool DropScan::start(const QVector<DroppedItem>& items) {
    if (running_) return false;
    running_ = true;
    collected_ = 0;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    auto flag = cancel_;
    // The batches only count what was found so far, for the progress label; the files come
    // with the result. The destructor waits for the scan, so `this` outlives every batch call.
    auto batch = [this](const QStringList& found) {
        const int n = int(found.size());
        QMetaObject::invokeMethod(
            this,
            [this, n] {
                if (running_) collected_ += n;
            },
            Qt::QueuedConnection);
    };
    watcher_->setFuture(
        QtConcurrent::run([items, flag, batch] { return collectDropped(items, flag.get(), batch); }));
    return true;
}

void DropScan::cancel() {
    if (cancel_) cancel_->store(true);
}
