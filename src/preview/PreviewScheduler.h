#pragma once
// Runs the preview's renders off the GUI thread, one at a time. A request waits as the newest
// request until the event loop turns (so the changes one handler makes become one render); a
// newer one replaces it. A request that asks for what the newest one asks for already is
// dropped. A render in work when a newer request comes is stopped (RenderStop: vips stops the
// pixels in work), and its picture is never shown, so the newest value shows after one render.
// A new load (another file, the Preview button again) drops every picture of earlier loads.
//
// GUI thread only. Owns its thread pool and renderer; the destructor stops and waits for the
// render in work.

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

    // Stamps the request (generation, load) and renders it once the event loop turns and the
    // render in work has ended, which it stops. newLoad: pictures of earlier loads are dropped.
    // Returns the generation of the newest request (unchanged when this one was dropped).
    quint64 request(PreviewRequest request, bool newLoad);
    // Drops the waiting request and stops the one in work: nothing of this load is shown.
    void cancel();

    bool busy() const;
    // Requests made and renders started so far (a request replaced while waiting never starts);
    // renders stopped by a newer request.
    quint64 requestCount() const { return generation_; }
    int startedCount() const { return started_; }
    int stoppedCount() const { return stoppedRenders_; }

Q_SIGNALS:
    // A finished picture of the current load, in rising generation order.
    void rendered(const preview::PreviewPicture& picture);

private:
    void startNext();
    void renderFinished();
    void stopInWork();

    QThreadPool pool_;
    QFutureWatcher<PreviewPicture>* watcher_ = nullptr;
    std::shared_ptr<PreviewRenderer> renderer_;
    std::optional<PreviewRequest> pending_;
    std::optional<PreviewRequest> inWork_;
    std::shared_ptr<RenderStop> inWorkStop_;
    bool startQueued_ = false;
    quint64 generation_ = 0;
    quint64 load_ = 0;
    int started_ = 0;
    int stoppedRenders_ = 0;
};

} // namespace preview
