/*
 * Turns a list of thumbnail requests into finished pictures on a bounded pool. The queue and the
 * slots belong to the loader's own thread; a worker gets a copy of its request and hands back a
 * result by value. startWaiting() pairs free slots with the front of the queue, both when a new
 * queue arrives and when a slot's work ends, so the queue drains without further calls.
 */
#include "app/ThumbnailLoader.h"

#include "imaging/UprightDecode.h"
#include "imaging/ops/Stretch.h"

#include <QFutureWatcher>
#include <QtConcurrent>

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <exception>

ThumbnailResult makeThumbnail(const ThumbnailRequest& request) {
    ThumbnailResult r{request, {}, {}};
    if (request.side <= 0) {
        r.error = QStringLiteral("no size was asked for");
        return r;
    }
    try {
        auto picture = imaging::loadUpright(request.path, QSize(request.side, request.side), &r.error);
        if (picture) {
            imaging::Image image = picture->image;
            const int w = image.width(), h = image.height();
            // A decoded 400 x 300 picture for a side of 256 gives 0.64 and so 256 x 192; the cap
            // at 1.0 leaves a smaller picture at its own size.
            const double scale = std::min(1.0, double(request.side) / std::max(w, h));
            if (scale < 1.0) {
                // The floor of 1 keeps very thin pictures alive: 5000 x 5 at a side of 250 scales
                // the short edge to 0.25, which would round to 0.
                const int tw = std::max(1, int(std::lround(w * scale)));
                const int th = std::max(1, int(std::lround(h * scale)));
                auto fitted = imaging::stretch(image.pixels(), tw, th, &r.error);
                image = fitted ? image.withPixels(*fitted) : imaging::Image();
            }
            if (!image.isNull()) r.image = imaging::screenImage(image, &r.error);
        }
    } catch (const std::exception& e) {
        r.image = QImage();
        r.error = QString::fromLocal8Bit(e.what());
    }
    if (r.image.isNull() && r.error.isEmpty()) r.error = QStringLiteral("the picture could not be read");
    if (!r.image.isNull()) r.error.clear();
    // The pool's threads are not vips' own: give back what vips keeps per thread.
    vips_thread_shutdown();
    return r;
}

int ThumbnailLoader::defaultWorkers() {
    return std::clamp(QThread::idealThreadCount() / 2, 1, 4);
}

ThumbnailLoader::ThumbnailLoader(int workers, QObject* parent) : QObject(parent) {
    workers = std::max(1, workers);
    pool_.setMaxThreadCount(workers);
    slots_.resize(workers);
    for (int i = 0; i < workers; ++i) {
        auto* watcher = new QFutureWatcher<ThumbnailResult>(this);
        slots_[i].watcher = watcher;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, i] {
            Slot& slot = slots_[i];
            slot.busy = false;
            // The result is copied out before startWaiting(), which may give this same watcher a
            // new future. The signal comes last, so a receiver that calls setQueue() or isBusy()
            // meets slots already refilled.
            const ThumbnailResult result = slot.watcher->result();
            startWaiting();
            Q_EMIT finished(result);
        });
    }
}

ThumbnailLoader::~ThumbnailLoader() {
    queue_.clear();
    for (Slot& slot : slots_) {
        // Disconnecting first keeps a finished() from reaching a loader that is being destroyed.
        slot.watcher->disconnect(this);
        slot.watcher->waitForFinished();
    }
    pool_.waitForDone();
}

void ThumbnailLoader::setQueue(const QVector<ThumbnailRequest>& requests) {
    queue_.clear();
    // The check also sees what this loop has already queued, so a repeated id and side is taken
    // once; the same id at another side counts as a new request.
    for (const ThumbnailRequest& r : requests)
        if (!isQueuedOrInWork(r.id, r.side)) queue_.push_back(r);
    startWaiting();
}

bool ThumbnailLoader::isBusy() const {
    if (!queue_.empty()) return true;
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.busy; });
}

bool ThumbnailLoader::isQueuedOrInWork(quint64 id, int side) const {
    for (const Slot& s : slots_)
        if (s.busy && s.request.id == id && s.request.side == side) return true;
    return std::any_of(queue_.begin(), queue_.end(),
                       [&](const ThumbnailRequest& r) { return r.id == id && r.side == side; });
}

void ThumbnailLoader::startWaiting() {
    for (Slot& slot : slots_) {
        if (queue_.empty()) return;
        if (slot.busy) continue;
        slot.request = queue_.front();
        queue_.pop_front();
        slot.busy = true;
        slot.watcher->setFuture(QtConcurrent::run(&pool_, makeThumbnail, slot.request));
    }
}
