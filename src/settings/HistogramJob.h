#pragma once
// Builds the levels effect of the Histogram page off the GUI thread: the picture is decoded
// upright and reduced (JPEGs shrink while they are decoded, and every picture is then sampled
// down to at most kHistogramSide pixels on its longer side), and its histograms are counted with
// vips. A large picture never holds up the window.
//
// HistogramJob keeps one build in work; a request made meanwhile waits, and a newer one replaces
// it, so only the newest request reports. finished is emitted on the GUI thread, once per
// reported request, with the effect or the reason it could not be made. Destroying the job drops
// a build still in work (the worker holds nothing of it). GUI thread only.

#include "imaging/Image.h"
#include "imaging/ops/LevelsEffect.h"

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <memory>

namespace settings {

constexpr int kHistogramSide = 1024;

struct HistogramResult {
    QString path;
    std::shared_ptr<imaging::LevelsEffect> effect; // null when the picture could not be read
    imaging::Image picture;                        // the reduced upright picture that was counted
    QString error;                                 // why, when effect is null
};

// The whole build as a pure function of the file: any thread, never throws.
HistogramResult buildHistograms(const QString& path);

class HistogramJob : public QObject {
    Q_OBJECT
public:
    explicit HistogramJob(QObject* parent = nullptr);
    ~HistogramJob() override;

    void request(const QString& path);
    // A build is in work or waiting.
    bool busy() const { return running_ || hasPending_; }

Q_SIGNALS:
    void finished(const settings::HistogramResult& result);

private:
    void startPending();
    void onBuilt();

    QFutureWatcher<HistogramResult> watcher_;
    QString pending_;
    bool hasPending_ = false;
    bool running_ = false;
};

} // namespace settings
