#pragma once
// Runs the preview's renders off the GUI thread, one at a time. A request made while a render is
// in work waits as the newest request; a newer one replaces it, so a slider drag never queues up
// renders and the last value is always rendered. A running render is not stopped: its picture
// still comes (it is newer than the one shown) unless a new load (another file, the Preview
// button again) was asked for since, in which case it is dropped.
//
// GUI thread only. Owns its thread pool and renderer; the destructor disconnects and waits for
// the render in work.

#include "preview/PreviewRender.h"

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>

namespace preview {

class PreviewScheduler : public QObject {
    Q_OBJECT
public:
    explicit PreviewScheduler(QObject* parent = nullptr);
    ~PreviewScheduler() override;

    // Stamps the request (generation, load) and renders it as soon as the render in work ends.
    // newLoad: pictures of earlier loads still in work are dropped.
    quint64 request(PreviewRequest request, bool newLoad);

    bool busy() const;
    // Requests made and renders started so far (a request replaced while waiting never starts).
    quint64 requestCount() const { return generation_; }
    int startedCount() const { return started_; }

Q_SIGNALS:
    // A finished picture of the current load, in rising generation order.
    void rendered(const preview::PreviewPicture& picture);

private:
    void startNext();
    void renderFinished();

    QThreadPool pool_;
    QFutureWatcher<PreviewPicture>* watcher_ = nullptr;
    std::shared_ptr<PreviewRenderer> renderer_;
    std::optional<PreviewRequest> pending_;
    quint64 generation_ = 0;
    quint64 load_ = 0;
    int started_ = 0;
};

} // namespace preview
