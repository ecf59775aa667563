#include "preview/PreviewRender.h"

#include "engine/ConvertSteps.h"
#include "engine/FilterChain.h"
#include "imaging/ImageSource.h"
#include "imaging/UprightDecode.h"
#include "imaging/ops/Stretch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>

namespace preview {

namespace {

// The display factor of outputs wider than 800 pixels.
constexpr double kThird = 1.0 / 3.0;
constexpr int kWidest = 800;

// A decoded source as readSource left it for one decode scale and size.
struct Decoded {
    QSize atLeast; // what was asked of the decoder (invalid: the whole picture)
    double scale = 1.0;
    imaging::Image image;
    platform::DictionaryRef props;
    engine::FileWork work;
};

QString joinMessages(const engine::FileWork& work) {
    QStringList lines;
    if (!work.fatal.isEmpty())
        lines << QStringLiteral("The batch will not write this file: %1; shown without the crop.")
                     .arg(work.fatal);
    lines << work.problems;
    lines.removeDuplicates();
    return lines.join(QLatin1Char('\n'));
}

// A size scaled down by f, each side truncated and at least 1.
QSize scaled(QSize s, double f) {
    return QSize(std::max(1, int(s.width() * f)), std::max(1, int(s.height() * f)));
}

// The smallest power of a half that is at least x, not below 1/64.
double halfPowerAtLeast(double x) {
    double d = 1.0;
    while (d / 2 >= x && d > 1.0 / 64)
        d /= 2;
    return d;
}

// The scale the source is decoded at for steps that run at k: k itself from a half up, else the
// power of a half just above it, which a JPEG decodes at directly. Nearby scales then share one
// decode, and the working copy is reduced from it by the engine's own resize.

double decodeScale(double k) {
    return k >= 0.5 ? k : halfPowerAtLeast(k);
}

PreviewPicture stoppedPicture(PreviewPicture out) {
    out.stopped = true;
    out.image = QImage();
    out.message.clear();
    return out;
}

} // namespace

bool PreviewRequest::sameWork(const PreviewRequest& o) const {
    return path == o.path && original == o.original && room == o.room && followed == o.followed &&
           settings == o.settings && context == o.context;
}

QSize displaySize(QSize output) {
    if (output.width() <= kWidest) return output.expandedTo(QSize(1, 1));
    return QSize(std::max(1, int(std::lround(output.width() * kThird))),
                 std::max(1, int(std::lround(output.height() * kThird))));
}

QSize shownSize(QSize output, QSize room, bool followed) {
    if (output.isEmpty()) return output;
    QSize s = output;
    if (followed) {
        s = displaySize(output);
        if (s.width() > kWidest) s = scaled(s, double(kWidest) / s.width());
    }
    if (room.isValid() && !room.isEmpty() && (s.width() > room.width() || s.height() > room.height()))
        s = scaled(s, std::min(double(room.width()) / s.width(), double(room.height()) / s.height()));
    return s.boundedTo(output);
}

void RenderStop::stop() {
    std::lock_guard g(lock_);
    stopped_ = true;
    for (vips::VImage& im : images_)
        vips_image_set_kill(im.get_image(), TRUE);
}

void RenderStop::watch(const vips::VImage& image) {
    std::lock_guard g(lock_);
    images_.push_back(image);
    if (stopped_) vips_image_set_kill(image.get_image(), TRUE);
}

void RenderStop::release() {
    std::lock_guard g(lock_);
    // The steps' images may come back from vips' cache in the next render: they must not start
    // killed.
    for (vips::VImage& im : images_)
        vips_image_set_kill(im.get_image(), FALSE);
    images_.clear();
    // Only a kill leaves errors of ours behind; vips' error buffer is shared with the batch.
    if (stopped_) vips_error_clear();
}

struct PreviewRenderer::Cache {
    // The file as last opened: its properties tell the decode sizes.
    QString path;
    QDateTime modified;
    qint64 bytes = -1;
    platform::DictionaryRef props;
    engine::FileWork work;
    QSize upright;
    // The decodes kept: the shown scale's and the engine's own, newest last.
    std::deque<Decoded> decoded;
    // The last output's size: what the next one likely is.
    QSize lastOutput;

    void forget() {
        path.clear();
        props.reset();
        decoded.clear();
        lastOutput = QSize();
    }
};

PreviewRenderer::PreviewRenderer() : cache_(std::make_unique<Cache>()) {}
PreviewRenderer::~PreviewRenderer() = default;

PreviewPicture PreviewRenderer::render(const PreviewRequest& r, RenderStop* stop) {
    RenderStop own;
    if (!stop) stop = &own;
    struct Release {
        RenderStop* stop;
        ~Release() { stop->release(); }
    } release{stop};

    PreviewPicture out;
    out.load = r.load;
    out.generation = r.generation;
    out.path = r.path;
    Cache& c = *cache_;
    const engine::EngineSettings& s = r.settings;
    if (stop->stopped()) return stoppedPicture(out);

    const QFileInfo info(r.path);
    if (c.path != r.path || c.modified != info.lastModified() || c.bytes != info.size()) {
        c.forget();
        imaging::ImageSource src(r.path);
        if (!src.isValid()) {
            out.message = src.error().isEmpty() ? QStringLiteral("The file cannot be read.") : src.error();
            return out;
        }
        c.path = r.path;
        c.modified = info.lastModified();
        c.bytes = info.size();
        c.props = src.propertiesAtIndex(0);
        engine::readWorkingValues(c.props, c.work);
        c.upright = imaging::uprightPixelSize(c.props);
    }

    // The decoded source for steps at scale k: at the engine's own size (k 1), or reduced.
    auto source = [&](double k,
                      QString* failure) -> std::optional<std::pair<imaging::Image, const Decoded*>> {
        engine::FileWork probe = c.work;
        probe.scale = k < 1.0 ? decodeScale(k) : 1.0;
        const QSize atLeast = engine::decodeSizeNeeded(s, s.encodeResolution, s.encoderencodeWidth,
                                                       s.encoderencodeHeight, probe, c.props);
        auto hit = std::find_if(c.decoded.begin(), c.decoded.end(), [&](const Decoded& d) {
            return d.scale == probe.scale && d.atLeast == atLeast;
        });
        if (hit == c.decoded.end()) {
            Decoded d;
            d.atLeast = atLeast;
            d.scale = probe.scale;
            d.work = probe;
            imaging::ImageSource src(r.path);
            if (!engine::readSource(s, s.encodeResolution, s.encoderencodeWidth, s.encoderencodeHeight, src,
                                    d.work, &d.props, &d.image, failure))
                return std::nullopt;
            if (c.decoded.size() >= 2) c.decoded.pop_front();
            c.decoded.push_back(std::move(d));
            hit = c.decoded.end() - 1;
        }
        if (hit->scale == k || k >= 1.0 || !c.upright.isValid()) return std::make_pair(hit->image, &*hit);
        // From the shared decode to the working copy's own scale.
        const int w = int(engine::atScale(c.upright.width(), k)),
                  h = int(engine::atScale(c.upright.height(), k));
        auto px = imaging::stretch(hit->image.pixels(), w, h, failure);
        if (!px) return std::nullopt;
        return std::make_pair(imaging::withSourcePixelSize(hit->image.withPixels(*px), c.upright), &*hit);
    };

    // One run of the engine's steps on a working copy at scale k of the engine's picture.
    auto run = [&](double k, QString* failure) -> std::optional<std::pair<imaging::Image, engine::FileWork>> {
        auto decoded = source(k, failure);
        if (!decoded) return std::nullopt;
        const auto& [image, from] = *decoded;
        engine::FileWork work = from->work;
        work.scale = k;
        work.fullSize = k < 1.0 ? c.upright : QSize();
        work.levels = r.context.levels;
        work.alertAllowed = false;
        const imaging::Image picture = engine::processPicture(s, r.context, work, image, from->props,
                                                              r.original ? engine::PictureStepsRun::ShapeOnly
                                                                         : engine::PictureStepsRun::All);
        // The steps' result is what a stop kills, never the decode: a loader stopped in its work
        // stays failed, and the decode is kept for the next render.
        stop->watch(picture.pixels());
        return std::make_pair(picture, work);
    };
    auto outputOf = [](const std::pair<imaging::Image, engine::FileWork>& done) {
        return engine::engineSize(done.second, QSize(done.first.width(), done.first.height()));
    };

    // Reduced to the shown size where the steps allow it; at the engine's own size otherwise.
    const bool neighbours =
        !r.original && engine::filtersNeedFullSize(s, r.context.IsOSLion, r.context.IsOSMavericks);
    // A crop's or a watermark's edges fall between the reduced copy's pixels: worked at twice the
    // shown size or more, straight from the decode, the last reduction puts them where the batch's
    // output reduced puts them (at the shown size itself, half a pixel off, a mean of 1.2 to 1.5
    // levels on a photograph).
    const bool edges = !r.original && (s.encodeResolution == 2 || s.encodeTextWatermark ||
                                       (s.encodeImageWatermark && !s.EncodeVideoWaterMarkFile.isEmpty()));
    auto scaleFor = [&](QSize output) {
        if (neighbours || output.isEmpty()) return 1.0;
        const QSize shown = shownSize(output, r.room, r.followed);
        const double k =
            std::max(double(shown.width()) / output.width(), double(shown.height()) / output.height());
        if (!edges) return std::min(1.0, k);
        // A power of a half, which the decode gives without a resampling of its own.
        return halfPowerAtLeast(2 * k);
    };
    double k = scaleFor(c.lastOutput.isValid() ? c.lastOutput : c.upright);

    QString failure;
    auto done = run(k, &failure);
    if (done && !stop->stopped()) {
        // The output's size is known now: a scale far from the one it needs runs once more.
        const double needed = scaleFor(outputOf(*done));
        if (std::abs(needed - k) > 0.03 * needed) {
            k = needed;
            done = run(k, &failure);
        }
    }
    if (stop->stopped()) return stoppedPicture(out);
    if (!done) {
        c.forget();
        out.message = failure.isEmpty() ? QStringLiteral("The file cannot be read.") : failure;
        return out;
    }
    const auto& [picture, work] = *done;
    out.scale = k;
    out.outputSize = outputOf(*done);
    c.lastOutput = out.outputSize;
    out.message = joinMessages(work);

    QString error;
    imaging::Image shown = picture;
    const QSize display = shownSize(out.outputSize, r.room, r.followed);
    try {
        if (QSize(picture.width(), picture.height()) != display) {
            vips::VImage whole = picture.pixels();
            // At the engine's own size the steps are computed once, whole, before the reduction
            // reads them: pulled through the reduction's own pattern of requests, the filters'
            // neighbourhoods would be computed several times over.
            if (k == 1.0) whole = whole.copy_memory();
            if (stop->stopped()) return stoppedPicture(out);
            auto reduced = imaging::stretch(whole, display.width(), display.height(), &error);
            if (!reduced) {
                out.message = error;
                return out;
            }
            stop->watch(*reduced);
            shown = picture.withPixels(*reduced);
        }
        out.image = imaging::screenImage(shown, &error);
    } catch (const vips::VError& e) {
        vips_error_clear();
        if (stop->stopped()) return stoppedPicture(out);
        out.message = QString::fromUtf8(e.what()).trimmed();
        return out;
    }
    if (stop->stopped()) return stoppedPicture(out);
    if (out.image.isNull())
        out.message = error.isEmpty() ? QStringLiteral("The picture cannot be shown.") : error;
    return out;
}

} // namespace preview
