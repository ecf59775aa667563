#include "engine/PictureSteps.h"

#include "imaging/ImageSource.h"
#include "imaging/ops/ColorModel.h"
#include "imaging/ops/Composite.h"
#include "imaging/ops/Flatten.h"
#include "imaging/ops/Levels.h"
#include "imaging/ops/OpSupport.h"
#include "imaging/ops/QtBridge.h"
#include "imaging/ops/RenderRGB.h"
#include "imaging/ops/RotateWithMask.h"
#include "imaging/ops/Stretch.h"
#include "imaging/ops/TextPicture.h"
#include "imaging/ops/Turn.h"

#include "platform/Numbers.h"

#include <QFileInfo>

#include <cmath>
#include <mutex>

namespace engine {

using platform::Val;

namespace {

// Drops the fraction toward zero; values far past any picture size are held at a bound so the
// conversion stays defined.
long long whole(double x) {
    if (!std::isfinite(x)) return 0;
    return (long long)std::trunc(std::clamp(x, -1e15, 1e15));
}
double nearest(double x) {
    return std::round(x);
}

std::mutex alertLock;
std::function<void()>& alertSound() {
    static std::function<void()> fn;
    return fn;
}

void soundAlert() {
    std::function<void()> fn;
    {
        std::lock_guard g(alertLock);
        fn = alertSound();
    }
    if (fn) fn();
}

// The working picture, or nothing with a problem line when it cannot be made.
std::optional<imaging::Image> pass(const imaging::Image& in, PictureModel model, FileWork& work,
                                   const QString& step) {
    QString error;
    auto img = picturePass(in, model, &error);
    if (!img) work.problems << QStringLiteral("%1 skipped: %2").arg(step, error);
    return img;
}

imaging::Image problem(FileWork& work, const imaging::Image& in, const QString& step, const QString& error) {
    work.problems << QStringLiteral("%1 skipped: %2").arg(step, error);
    return in;
}

// Draws the watermark onto the working picture at its placement and opacity: the common end
// of both watermark steps.
// The watermark arrives in sRGB (its file converted, or the text's colour): it is drawn in the
// colours it has, converted into the picture's own space.
imaging::Image placeWatermark(const EngineSettings& s, FileWork& work, const imaging::Image& in,
                              const vips::VImage& sRGBWatermark, const QString& step) {
    auto base = pass(in, PictureModel::Rgb, work, step);
    if (!base) return in;
    QString error;
    const imaging::ColorSpace target =
        base->colorSpace().isEmpty() ? imaging::ColorSpace::sRGB() : base->colorSpace();
    auto converted =
        imaging::convertRGB(imaging::Image(sRGBWatermark, imaging::ColorSpace::sRGB()), target, &error);
    if (!converted) return problem(work, in, step, error);
    vips::VImage watermark = converted->pixels();
    const int fullWidth = watermark.width(), fullHeight = watermark.height();
    if (work.scale != 1.0) {
        // A reduced working picture gets the watermark reduced alike, margins included.
        auto reduced = imaging::stretch(watermark, int(atScale(watermark.width(), work.scale)),
                                        int(atScale(watermark.height(), work.scale)), &error);
        if (!reduced) return problem(work, in, step, error);
        watermark = *reduced;
    }
    vips::VImage result = base->pixels();
    // Placed by the engine's sizes; a reduced copy takes the place reduced alike.
    const QSize picture = engineSize(work, QSize(base->width(), base->height()));
    std::optional<QPoint> at =
        watermarkPosition(s, picture.width(), picture.height(), fullWidth, fullHeight, 10);
    if (at && work.scale != 1.0)
        at = QPoint(int(std::llround(at->x() * work.scale)), int(std::llround(at->y() * work.scale)));
    if (at) {
        auto drawn = imaging::compositeOver(base->pixels(), watermark, at->x(), at->y(),
                                            s.encoderWatermarktransparency, &error);
        if (!drawn) return problem(work, in, step, error);
        result = *drawn;
    }
    work.diduseRBPicture = true;
    return base->withPixels(result);
}

// The watermark picture, read as every source is (ImageSource): brackets in its path stay part of
// the path, and a format outside the mainstream is decoded where its decoder's faults cannot end
// the batch.
std::optional<imaging::Image> loadPicture(const QString& path, QString* error) {
    const imaging::ImageSource src(path);
    if (!src.isValid()) {
        *error = src.error();
        return std::nullopt;
    }
    return src.createImageAtIndex(0, error);
}

vips::VImage rotatedWatermark(const EngineSettings& s, const vips::VImage& wm, QString* error, bool* ok) {
    *ok = true;
    if (s.encodeWatermarkRotate < 1 || s.encodeWatermarkRotate > 3) return wm;
    auto turned = imaging::RotateWithMask(wm, 90.0 * s.encodeWatermarkRotate, error);
    if (!turned) {
        *ok = false;
        return wm;
    }
    return *turned;
}

} // namespace

std::optional<imaging::Image> picturePass(const imaging::Image& in, PictureModel model, QString* error) {
    if (in.isNull()) {
        if (error) *error = QStringLiteral("no image");
        return std::nullopt;
    }
    if (!imaging::ops::sideInRange(in.width()) || !imaging::ops::sideInRange(in.height())) {
        if (error) *error = imaging::ops::sizeError(in.width(), in.height());
        return std::nullopt;
    }
    const bool cmyk = in.pixels().interpretation() == VIPS_INTERPRETATION_CMYK;
    if (model == PictureModel::Any || (model == PictureModel::GreyOrRgb && !cmyk)) return in;
    return imaging::asRGB(in, error);
}

void setAlertSound(std::function<void()> alert) {
    std::lock_guard g(alertLock);
    alertSound() = std::move(alert);
}

ScaleTarget scaleTarget(const EngineSettings& s, FileWork& work, int sourceWidth, int sourceHeight, int W,
                        int H, bool toFit) {
    ScaleTarget t;
    const int unit = s.encodeUnit;
    const double SW = sourceWidth, SH = sourceHeight;
    const double A = SH != 0 ? SW / SH : 0;
    double D = 72;
    if (unit >= 2 && unit <= 4) {
        if (s.encodedpi == 1) work.dpi = int(whole(Val(s.encodeNewDPI)));
        // A DPI of zero or less would make every size zero or negative: take the usual 72.
        if (work.dpi <= 0) work.dpi = 72;
        D = work.dpi;
    }
    // One side from its field, in the unit; cm rounds where the other units truncate.
    auto side = [&](double given, double source) -> long long {
        switch (unit) {
        case 0:
            return whole(given);
        case 1:
            return whole(source / 100.0 * given);
        case 2:
            return whole(nearest(given * D));
        case 3:
            return whole(nearest(given * D / 25.4));
        case 4:
            return whole(nearest(given * 10.0 * D / 25.4));
        default:
            return whole(given);
        }
    };
    if (s.encodeScaleProportioneel) {
        const bool heightGiven = toFit ? sourceWidth < sourceHeight : s.encodeHeightFixed;
        const bool cm = unit == 4;
        if (heightGiven) {
            t.height = side(H, SH);
            if (toFit && unit == 2) t.alert = true;
            t.width = cm ? whole(nearest(A * t.height)) : whole(A * t.height);
        } else {
            t.width = side(W, SW);
            const double follow = A != 0 ? t.width / A : 0;
            t.height = cm ? whole(nearest(follow)) : whole(follow);
        }
    } else {
        t.width = side(W, SW);
        t.height = side(H, SH);
    }
    // Only the widths decide, as the setting always has.
    t.skip = s.encodeOnlyScaleDownwards && sourceWidth < t.width;
    return t;
}

std::optional<QPoint> watermarkPosition(const EngineSettings& s, int W, int H, int w, int h, int margin) {
    // Whole-number rows in 64 bits, then held to int: a corner that far out draws nothing anyway.
    auto clampInt = [](long long v) { return int(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
    switch (s.VideoWatermarkPos) {
    case 0:
        return QPoint(clampInt(whole(W / 100.0 * Val(s.WatermarkPosLeft))),
                      clampInt(whole(H / 100.0 * Val(s.WatermarkPosTop))));
    case 1:
        return QPoint(margin, margin);
    case 2:
        return QPoint(clampInt((long long)W - w - margin), margin);
    case 3:
        return QPoint(clampInt(whole(W / 2.0 - w / 2.0)), clampInt(whole(H / 2.0 - h / 2.0)));
    case 4:
        return QPoint(margin, clampInt((long long)H - h - margin));
    case 5:
        return QPoint(clampInt((long long)W - w - margin), clampInt((long long)H - h - margin));
    default:
        return std::nullopt;
    }
}

static imaging::Image scaleStep(const EngineSettings& s, FileWork& work, const imaging::Image& in, int width,
                                int height, bool toFit) {
    const QString step = QStringLiteral("Resize");
    if (in.isNull()) return problem(work, in, step, QStringLiteral("no image"));
    // The target follows the picture's size in its file, also when it was reduced on load.
    const QSize source = imaging::sourcePixelSize(in);
    const ScaleTarget t = scaleTarget(s, work, source.width(), source.height(), width, height, toFit);
    if (t.alert && work.alertAllowed) soundAlert();
    auto img = pass(in, PictureModel::Any, work, step);
    if (!img) return in;
    if (t.skip) return *img;
    if (!imaging::ops::sideInRange(t.width) || !imaging::ops::sideInRange(t.height))
        return problem(work, in, step, imaging::ops::sizeError(t.width, t.height));
    QString error;
    auto out = imaging::stretch(img->pixels(), int(atScale(t.width, work.scale)),
                                int(atScale(t.height, work.scale)), &error);
    if (!out) return problem(work, in, step, error);
    if (work.scale != 1.0) work.fullSize = QSize(int(t.width), int(t.height));
    work.diduseRBPicture = true;
    return img->withPixels(*out);
}

imaging::Image DoScaling(const EngineSettings& s, FileWork& work, const imaging::Image& in, int width,
                         int height) {
    return scaleStep(s, work, in, width, height, false);
}

imaging::Image DoScalingtoFit(const EngineSettings& s, FileWork& work, const imaging::Image& in, int width,
                              int height) {
    return scaleStep(s, work, in, width, height, true);
}

imaging::Image RemovePNGAlpha(const EngineSettings&, FileWork& work, const imaging::Image& in) {
    const QString step = QStringLiteral("Transparency removal");
    auto img = pass(in, PictureModel::GreyOrRgb, work, step);
    if (!img) return in;
    QString error;
    auto out = imaging::flattenOntoWhite(img->pixels(), &error);
    if (!out) return problem(work, in, step, error);
    work.diduseRBPicture = true;
    return img->withPixels(*out);
}

imaging::Image DoRotate(const EngineSettings& s, FileWork& work, const imaging::Image& in) {
    const QString step = QStringLiteral("Rotation");
    auto img = pass(in, PictureModel::Any, work, step);
    if (!img) return in;
    QString error;
    std::optional<vips::VImage> px = img->pixels();
    switch (s.encodeRotate) {
    case 1:
    case 2:
    case 3:
        px = imaging::quarterTurn(*px, s.encodeRotate, &error);
        if (px && work.scale != 1.0 && s.encodeRotate != 2) work.fullSize.transpose();
        break;
    case 4: {
        const QSize before = engineSize(work, QSize(px->width(), px->height()));
        px = imaging::rotateByAngle(*px, Val(s.encodeRotateAngle), imaging::whiteFor(*px), &error);
        if (!px) break;
        // The bounds hold for the engine's picture, also when a reduced copy stands for it.
        const QSize frame = work.scale == 1.0 ? QSize(px->width(), px->height())
                                              : imaging::rotatedFrameSize(before, Val(s.encodeRotateAngle));
        if (!imaging::ops::sideInRange(frame.width()) || !imaging::ops::sideInRange(frame.height()))
            return problem(work, in, step, imaging::ops::sizeError(frame.width(), frame.height()));
        if (work.scale != 1.0) work.fullSize = frame;
        break;
    }
    default:
        break;
    }
    if (px && s.encodeHorizontalMirror) px = imaging::mirrorHorizontal(*px, &error);
    if (px && s.encodeVerticalMirror) px = imaging::mirrorVertical(*px, &error);
    if (!px) return problem(work, in, step, error);
    work.diduseRBPicture = true;
    return img->withPixels(*px);
}

imaging::Image DoHistogram(const EngineSettings&, FileWork& work, const imaging::Image& in) {
    const QString step = QStringLiteral("Levels");
    const LevelsRanges& r = work.levels;
    const imaging::LevelsSettings levels{{
        {r.InRangeRedMin, r.InRangeRedMax, r.OutRangeRedMin, r.OutRangeRedMax},
        {r.InRangeGreenMin, r.InRangeGreenMax, r.OutRangeGreenMin, r.OutRangeGreenMax},
        {r.InRangeBlueMin, r.InRangeBlueMax, r.OutRangeBlueMin, r.OutRangeBlueMax},
    }};
    // Grey stays grey when the three channels are levelled alike; otherwise the channels differ
    // and the picture needs them.
    const auto same = [](const imaging::ChannelLevels& a, const imaging::ChannelLevels& b) {
        return a.inMin == b.inMin && a.inMax == b.inMax && a.outMin == b.outMin && a.outMax == b.outMax;
    };
    const bool alike = same(levels[0], levels[1]) && same(levels[0], levels[2]);
    auto img = pass(in, alike ? PictureModel::GreyOrRgb : PictureModel::Rgb, work, step);
    if (!img) return in;
    QString error;
    auto out = imaging::applyLevels(img->pixels(), levels, &error);
    if (!out) return problem(work, in, step, error);
    work.diduseRBPicture = true;
    return img->withPixels(*out);
}

imaging::Image DoAutoLevel(const EngineSettings&, FileWork& work, const imaging::Image& in) {
    const QString step = QStringLiteral("Auto level");
    auto img = pass(in, PictureModel::GreyOrRgb, work, step);
    if (!img) return in;
    QString error;
    auto out = imaging::autoLevel(img->pixels(), &error);
    if (!out) return problem(work, in, step, error);
    work.diduseRBPicture = true;
    return img->withPixels(*out);
}

namespace {

// The picture file's watermark in sRGB, turned; nullopt with *error when it cannot be made.
std::optional<vips::VImage> fileWatermark(const EngineSettings& s, QString* error) {
    const QString path = s.EncodeVideoWaterMarkFile;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        *error = QStringLiteral("the watermark file %1 was not found").arg(path);
        return std::nullopt;
    }
    auto loaded = loadPicture(path, error);
    if (!loaded) return std::nullopt;
    auto wm = imaging::renderToRGB(*loaded, imaging::ColorSpace::sRGB(), error);
    if (!wm) return std::nullopt;
    bool ok = true;
    vips::VImage turned = rotatedWatermark(s, wm->pixels(), error, &ok);
    if (!ok) return std::nullopt;
    return turned;
}

// The text's watermark in its colour, turned; nullopt with an empty *error when there is nothing
// to draw, with *error set when it cannot be made.
std::optional<vips::VImage> textWatermark(const EngineSettings& s, const QString& text, QString* error) {
    error->clear();
    const double size = Val(s.encodeWatermarkTextFontSize);
    if (text.isEmpty() || !(size > 0) || std::trunc(size * 1.25) < 1) return std::nullopt;
    const QImage picture =
        imaging::renderTextPicture(text, s.encodeWatermarkTextFont, size, s.WatermarkTextFontColor, error);
    if (picture.isNull()) return std::nullopt;
    auto wm = imaging::vipsFromQImage(picture, error);
    if (!wm) return std::nullopt;
    bool ok = true;
    vips::VImage turned = rotatedWatermark(s, *wm, error, &ok);
    if (!ok) return std::nullopt;
    return turned;
}

} // namespace

imaging::Image addWaterMark(const EngineSettings& s, FileWork& work, const imaging::Image& in) {
    const QString step = QStringLiteral("Image watermark");
    QString error;
    auto wm = fileWatermark(s, &error);
    if (!wm) return problem(work, in, step, error);
    return placeWatermark(s, work, in, *wm, step);
}

imaging::Image addWaterMarkText(const EngineSettings& s, FileWork& work, const imaging::Image& in,
                                const QString& text) {
    const QString step = QStringLiteral("Text watermark");
    QString error;
    auto wm = textWatermark(s, text, &error);
    // Nothing to draw: the file goes on without a watermark.
    if (!wm) return error.isEmpty() ? in : problem(work, in, step, error);
    return placeWatermark(s, work, in, *wm, step);
}

WatermarkKind chosenWatermark(const EngineSettings& s, const QString& exifDate) {
    if (s.encodeTextWatermark && s.encodeaddWatermarkDate && !exifDate.isEmpty())
        return WatermarkKind::ExifDate;
    if (s.encodeImageWatermark && !s.EncodeVideoWaterMarkFile.isEmpty()) return WatermarkKind::Picture;
    // Also with the date chosen: a picture without a date gets the text instead.
    if (s.encodeTextWatermark && !s.WatermarkTXT.isEmpty()) return WatermarkKind::Text;
    return WatermarkKind::None;
}

std::optional<vips::VImage> watermarkPicture(const EngineSettings& s, const QString& exifDate,
                                             QString* error) {
    QString err;
    std::optional<vips::VImage> wm;
    switch (chosenWatermark(s, exifDate)) {
    case WatermarkKind::ExifDate:
        wm = textWatermark(s, exifDate, &err);
        break;
    case WatermarkKind::Picture:
        wm = fileWatermark(s, &err);
        break;
    case WatermarkKind::Text:
        wm = textWatermark(s, s.WatermarkTXT, &err);
        break;
    case WatermarkKind::None:
        break;
    }
    if (error) *error = err;
    return wm;
}

} // namespace engine
