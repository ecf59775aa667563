#include "settings/HistogramJob.h"

#include "imaging/UprightDecode.h"
#include "widgets/HistogramControl.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace settings {

namespace {

// One build at a time: a newer request waits for the one in work rather than racing it.
QThreadPool& histogramPool() {
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setMaxThreadCount(1);
        return &p;
    }();
    return *pool;
}

// Every n-th pixel in both directions, so the counts keep the picture's values (an average
// would smooth them); copied into memory, so the picture no longer needs its file.
std::optional<imaging::Image> sampled(const imaging::Image& in, QString* error) {
    try {
        const int longer = std::max(in.width(), in.height());
        const int step = (longer + kHistogramSide - 1) / kHistogramSide;
        vips::VImage px = step > 1 ? in.pixels().subsample(step, step) : in.pixels();
        return in.withPixels(px.copy_memory());
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what()).trimmed();
    }
    return std::nullopt;
}

// Fills out.effect and out.picture, or out.error.
void build(HistogramResult& out) {
    const QString& path = out.path;
    auto upright = imaging::loadUpright(path, QSize(kHistogramSide, kHistogramSide), &out.error);
    if (!upright) return;
    auto picture = sampled(upright->image, &out.error);
    if (!picture) return;
    auto effect = std::make_shared<imaging::LevelsEffect>();
    effect->ProgressHandler = std::make_shared<MyProgress>();
    if (!effect->createHistograms(*picture, &out.error)) return;
    out.effect = std::move(effect);
    out.picture = *picture;
    out.error.clear();
}

} // namespace

HistogramResult buildHistograms(const QString& path) {
    HistogramResult out;
    out.path = path;
    try {
        build(out);
    } catch (const std::exception& e) {
        out.effect.reset();
        out.error = QString::fromUtf8(e.what());
    }
    return out;
}

HistogramJob::HistogramJob(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<HistogramResult>::finished, this, &HistogramJob::onBuilt);
}

HistogramJob::~HistogramJob() {
    watcher_.disconnect(this);
}

void HistogramJob::request(const QString& path) {
    pending_ = path;
    hasPending_ = true;
    if (!running_) startPending();
}

void HistogramJob::startPending() {
    hasPending_ = false;
    running_ = true;
    const QString path = pending_;
    watcher_.setFuture(QtConcurrent::run(&histogramPool(), [path] { return buildHistograms(path); }));
}

void HistogramJob::onBuilt() {
    running_ = false;
    if (hasPending_) {
        startPending(); // a newer request replaces this result
        return;
    }
    const HistogramResult result = watcher_.result();
    Q_EMIT finished(result);
}

} // namespace settings
