#include "editors/EditorPictureJob.h"

#include "engine/ConvertSteps.h"
#include "engine/PictureSteps.h"
#include "imaging/UprightDecode.h"
#include "imaging/ops/QtBridge.h"
#include "imaging/ops/Stretch.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <exception>

namespace editors {

namespace {

QThreadPool& editorPool() {
    static QThreadPool* pool = [] {
        static QThreadPool p;
        p.setMaxThreadCount(2); // one per editor
        return &p;
    }();
    return *pool;
}

// Fits the picture into kShownSide on its longer side, keeping its proportions.
std::optional<imaging::Image> reduced(const imaging::Image& in, QString* error) {
    const int longer = std::max(in.width(), in.height());
    if (longer <= kShownSide) return in;
    const double f = double(kShownSide) / longer;
    const int w = std::max(1, int(std::lround(in.width() * f))),
              h = std::max(1, int(std::lround(in.height() * f)));
    auto px = imaging::stretch(in.pixels(), w, h, error);
    if (!px) return std::nullopt;
    return in.withPixels(*px);
}

void loadPicture(const QString& path, EditorPicture& out) {
    if (path.isEmpty()) {
        out.error = QStringLiteral("no image is selected");
        return;
    }
    // JPEGs shrink while they decode as far as both sides stay at half the shown side.
    auto upright = imaging::loadUpright(path, QSize(kShownSide / 2, kShownSide / 2), &out.error);
    if (!upright) return;
    auto small = reduced(upright->image, &out.error);
    if (!small) return;
    QImage shown = imaging::screenImage(*small, &out.error);
    if (shown.isNull()) return;
    engine::FileWork work;
    engine::readWorkingValues(upright->properties, work);
    out.shown = shown;
    out.size = upright->size;
    out.dpi = work.dpi;
    out.exifDate = engine::exifDateOriginal(upright->properties);
    out.pictureLoaded = true;
    out.error.clear();
}

void makeWatermark(const engine::EngineSettings& s, EditorPicture& out) {
    QString error;
    auto wm = engine::watermarkPicture(s, out.exifDate, &error);
    if (!wm) {
        out.watermarkError = error;
        return;
    }
    QImage picture = imaging::qImageFromVips(*wm, &error);
    if (picture.isNull()) {
        out.watermarkError = error;
        return;
    }
    out.watermark = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

EditorPicture loadEditorPicture(const EditorRequest& request) {
    EditorPicture out;
    out.path = request.path;
    out.exifDate = request.exifDate;
    try {
        if (request.loadPicture) {
            loadPicture(request.path, out);
            if (!out.pictureLoaded) return out;
        }
        if (request.watermark) makeWatermark(*request.watermark, out);
    } catch (const std::exception& e) {
        if (out.pictureLoaded)
            out.watermarkError = QString::fromUtf8(e.what());
        else
            out.error = QString::fromUtf8(e.what());
    }
    return out;
}

EditorPictureJob::EditorPictureJob(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<EditorPicture>::finished, this, &EditorPictureJob::onLoaded);
}

EditorPictureJob::~EditorPictureJob() {
    watcher_.disconnect(this);
}

void EditorPictureJob::request(const EditorRequest& request) {
    pending_ = request;
    if (!running_) startPending();
}

void EditorPictureJob::startPending() {
    const EditorRequest r = *pending_;
    pending_.reset();
    running_ = true;
    watcher_.setFuture(QtConcurrent::run(&editorPool(), [r] { return loadEditorPicture(r); }));
}

void EditorPictureJob::onLoaded() {
    running_ = false;
    if (pending_) {
        startPending(); // a newer request replaces this result
        return;
    }
    Q_EMIT finished(watcher_.result());
}

} // namespace editors
