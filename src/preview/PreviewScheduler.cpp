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
    watcher_->disconnect(this);
    watcher_->waitForFinished();
    pool_.waitForDone();
}

quint64 PreviewScheduler::request(PreviewRequest r, bool newLoad) {
    if (newLoad) ++load_;
    r.load = load_;
    r.generation = ++generation_;
    pending_ = std::move(r);
    if (!watcher_->isRunning()) startNext();
    return generation_;
}

bool PreviewScheduler::busy() const {
    return watcher_->isRunning() || pending_.has_value();
}

void PreviewScheduler::startNext() {
    if (!pending_) return;
    PreviewRequest r = std::move(*pending_);
    pending_.reset();
    ++started_;
    std::shared_ptr<PreviewRenderer> renderer = renderer_;
    watcher_->setFuture(QtConcurrent::run(&pool_, [renderer, r = std::move(r)] {
        PreviewPicture picture;
        try {
            picture = renderer->render(r);
        } catch (const std::exception& e) {
            picture.load = r.load;
            picture.generation = r.generation;
            picture.path = r.path;
            picture.message = QString::fromUtf8(e.what());
        }
        // vips keeps buffers per thread; a pool thread is not vips' own.
        vips_thread_shutdown();
        return picture;
    }));
}

void PreviewScheduler::renderFinished() {
    const PreviewPicture picture = watcher_->result();
    // The newest request waits while one is in work: start it before showing this one.
    startNext();
    if (picture.load == load_) Q_EMIT rendered(picture);
}

} // namespace preview
