#include "preview/PreviewRender.h"

#include "engine/ConvertSteps.h"
#include "engine/FilterChain.h"
#include "imaging/ImageSource.h"
#include "imaging/UprightDecode.h"
#include "imaging/ops/Stretch.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <deque>
#include <optional>

namespace preview {

namespace {

// The display factor of outputs wider than 800 pixels.
constexpr double kThird = 1.0 / 3.0;
constexpr int kWidest = 800;

// A decoded source as readSource left it for one decode size.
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
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QSize displaySize(QSize output) {
    if (output.width() <= kWidest) return output.expandedTo(QSize(1, 1));
    return QSize(std::max(1, int(std::lround(output.width() * kThird))),
                 std::max(1, int(std::lround(output.height() * kThird))));
}

struct PreviewRenderer::Cache {
    // The file as last opened: its properties tell the decode sizes.
    QString path;
    QDateTime modified;
    qint64 bytes = -1;
    platform::DictionaryRef props;
    engine::FileWork work;
    QSize upright;
    // The decodes kept: the display scale's and the engine's own, newest last.
    std::deque<Decoded> decoded;
    // The width of the last output: whether the next one is likely shown at a third.
    int lastOutputWidth = -1;

    void forget() {
        path.clear();
        props.reset();
        decoded.clear();
        lastOutputWidth = -1;
    }
};

PreviewRenderer::PreviewRenderer() : cache_(std::make_unique<Cache>()) {}
PreviewRenderer::~PreviewRenderer() = default;

PreviewPicture PreviewRenderer::render(const PreviewRequest& r) {
    PreviewPicture out;
    out.load = r.load;
    out.generation = r.generation;
    out.path = r.path;
    Cache& c = *cache_;
    const engine::EngineSettings& s = r.settings;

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

    // One run of the engine's steps on a working copy at scale k of the engine's picture.
    auto run = [&](double k, QString* failure) -> std::optional<std::pair<imaging::Image, engine::FileWork>> {
        engine::FileWork probe = c.work;
        probe.scale = k;
        const QSize atLeast = engine::decodeSizeNeeded(s, s.encodeResolution, s.encoderencodeWidth,
                                                       s.encoderencodeHeight, probe, c.props);
        auto hit = std::find_if(c.decoded.begin(), c.decoded.end(),
                                [&](const Decoded& d) { return d.scale == k && d.atLeast == atLeast; });
        if (hit == c.decoded.end()) {
            Decoded d;
            d.atLeast = atLeast;
            d.scale = k;
            d.work = probe;
            imaging::ImageSource src(r.path);
            if (!engine::readSource(s, s.encodeResolution, s.encoderencodeWidth, s.encoderencodeHeight, src,
                                    d.work, &d.props, &d.image, failure))
                return std::nullopt;
            if (c.decoded.size() >= 2) c.decoded.pop_front();
            c.decoded.push_back(std::move(d));
            hit = c.decoded.end() - 1;
        }
        engine::FileWork work = hit->work;
        work.levels = r.context.levels;
        work.alertAllowed = false;
        const imaging::Image picture = engine::processPicture(s, r.context, work, hit->image, hit->props,
                                                              r.original ? engine::PictureStepsRun::ShapeOnly
                                                                         : engine::PictureStepsRun::All);
        return std::make_pair(picture, work);
    };

    // Reduced where the steps allow it and the output is shown reduced; the engine's own size
    // otherwise.
    const bool neighbours =
        !r.original && engine::filtersNeedFullSize(s, r.context.IsOSLion, r.context.IsOSMavericks);
    const int expectedWidth = c.lastOutputWidth > 0 ? c.lastOutputWidth : c.upright.width();
    double k = !neighbours && expectedWidth > kWidest ? kThird : 1.0;

    QString failure;
    auto done = run(k, &failure);
    auto outputSize = [&](const imaging::Image& im, double scale) {
        if (scale == 1.0) return QSize(im.width(), im.height());
        return QSize(int(std::lround(im.width() / scale)), int(std::lround(im.height() / scale)));
    };
    if (done && k < 1.0 && outputSize(done->first, k).width() <= kWidest) {
        // Shown at its own size after all: its own pixels, not a reduced copy's.
        k = 1.0;
        done = run(k, &failure);
    }
    if (!done) {
        c.forget();
        out.message = failure.isEmpty() ? QStringLiteral("The file cannot be read.") : failure;
        return out;
    }
    const auto& [picture, work] = *done;
    out.scale = k;
    out.outputSize = outputSize(picture, k);
    c.lastOutputWidth = out.outputSize.width();
    out.message = joinMessages(work);

    QString error;
    imaging::Image shown = picture;
    const QSize display = displaySize(out.outputSize);
    if (QSize(picture.width(), picture.height()) != display) {
        // The steps computed once, whole, before the reduction reads them: pulled through the
        // reduction's own pattern of requests, the filters' neighbourhoods would be computed
        // several times over (four times slower on a 12-megapixel picture).
        vips::VImage whole;
        try {
            whole = picture.pixels().copy_memory();
        } catch (const vips::VError& e) {
            vips_error_clear();
            out.message = QString::fromUtf8(e.what()).trimmed();
            return out;
        }
        auto reduced = imaging::stretch(whole, display.width(), display.height(), &error);
        if (!reduced) {
            out.message = error;
            return out;
        }
        shown = picture.withPixels(*reduced);
    }
    out.image = imaging::screenImage(shown, &error);
    if (out.image.isNull())
        out.message = error.isEmpty() ? QStringLiteral("The picture cannot be shown.") : error;
    return out;
}

} // namespace preview
