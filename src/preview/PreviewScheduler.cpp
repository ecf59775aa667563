/*
 * Moves a request through two slots: request() fills pending_, startNext() moves it to inWork_ and
 * hands it to the pool, and renderFinished() empties that slot, starts what waits and emits the
 * picture. The slots and counters stay on the GUI thread; the worker gets a copy of the request
 * and shares only the renderer and the RenderStop.
 */
#include "preview/PreviewScheduler.h"

#include <QtConcurrent>

#include <vips/vips8>

namespace preview {

PreviewScheduler::PreviewScheduler(QObject* parent)
    : QObject(parent), watcher_(new QFutureWatcher<PreviewPicture>(this)),
      renderer_(std::make_shared<PreviewRenderer>()) {
    // One render at a time: the renderer keeps its decoded source between renders.
    pool_.setMaxThreadCount(1);
    connect(watcher_, &QFutureWatcherBase::finished, this, &PreviewScheduler::renderFinished);
}

PreviewScheduler::~PreviewScheduler() {
    // Disconnected before the wait, so the end of this render cannot start the pending request
    // while the scheduler is being destroyed.
    watcher_->disconnect(this);
    stopInWork();
    watcher_->waitForFinished();
    pool_.waitForDone();
}

quint64 PreviewScheduler::request(PreviewRequest r, bool newLoad) {
    // A new load skips this test even for the same picture, because a picture stamped with the old
    // load would be dropped on arrival.
    if (!newLoad) {
        // Asks for the picture the newest request asks for already.
        const PreviewRequest* newest = pending_                             ? &*pending_
                                       : inWork_ && !inWorkStop_->stopped() ? &*inWork_
                                                                            : nullptr;
        if (newest && newest->sameWork(r)) return generation_;
    }
    if (newLoad) ++load_;
    r.load = load_;
    r.generation = ++generation_;
    pending_ = std::move(r);
    stopInWork();
    if (!startQueued_ && !watcher_->isRunning()) {
        startQueued_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                startQueued_ = false;
                // renderFinished() may have run first and started the pending request already; a
                // second start would replace the watcher's future.
                if (!watcher_->isRunning()) startNext();
            },
            Qt::QueuedConnection);
    }
    return generation_;
}

void PreviewScheduler::cancel() {
    // Outdates a picture that is finished but not yet delivered: stamped load 3, it no longer
    // matches load_ 4 in renderFinished().
    ++load_;
    pending_.reset();
    stopInWork();
}

bool PreviewScheduler::busy() const {
    return watcher_->isRunning() || pending_.has_value();
}

void PreviewScheduler::stopInWork() {
    // A render already stopped is not counted twice when several requests arrive before it ends.
    if (!inWork_ || !inWorkStop_ || inWorkStop_->stopped()) return;
    inWorkStop_->stop();
    ++stoppedRenders_;
}

void PreviewScheduler::startNext() {
    if (!pending_) return;
    inWork_ = std::move(*pending_);
    pending_.reset();
    inWorkStop_ = std::make_shared<RenderStop>();
    ++started_;
    std::shared_ptr<PreviewRenderer> renderer = renderer_;
    watcher_->setFuture(QtConcurrent::run(&pool_, [renderer, r = *inWork_, stop = inWorkStop_] {
        PreviewPicture picture;
        try {
            picture = renderer->render(r, stop.get());
        } catch (const std::exception& e) {
            picture.load = r.load;
            picture.generation = r.generation;
            picture.path = r.path;
            picture.message = QString::fromUtf8(e.what());
            picture.stopped = stop->stopped();
        }
        // vips keeps buffers per thread; a pool thread is not vips' own.
        vips_thread_shutdown();
        return picture;
    }));
}

void PreviewScheduler::renderFinished() {
    // Taken before startNext() gives the watcher another future.
    const PreviewPicture picture = watcher_->result();
    inWork_.reset();
    inWorkStop_.reset();
    // The newest request waits while one is in work: start it before showing this one.
    startNext();
    if (!picture.stopped && picture.load == load_) Q_EMIT rendered(picture);
}

} // namespace preview
