#include "engine/ConvertFile.h"
#include "engine/ConvertSteps.h"

#include "engine/FilterChain.h"
#include "engine/OutputNaming.h"
#include "engine/PictureSteps.h"
#include "engine/StopToken.h"
#include "engine/TextValue.h"
#include "imaging/ImageDestination.h"
#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"
#include "imaging/UprightDecode.h"
#include "imaging/ops/Stretch.h"
#include "imaging/ops/Turn.h"

#include <cmath>
#include <mutex>
#include <utility>

namespace engine {

namespace Key = imaging::Key;
using platform::Dictionary;
using platform::DictionaryRef;

QString exifDateText(const QDateTime& value) {
    return value.toString(QStringLiteral("yyyy:MM:dd HH:mm:ss"));
}

namespace {

QString textOf(const DictionaryRef& d, const QString& key) {
    if (!d || !d->hasKey(key)) return {};
    return d->value(key).toString();
}

bool isLossyExtension(const QString& ext) {
    return ext.compare(".jpg", Qt::CaseInsensitive) == 0 || ext.compare(".jpeg", Qt::CaseInsensitive) == 0 ||
           ext.compare(".jp2", Qt::CaseInsensitive) == 0;
}

// The new DPI as typed; an empty or zero DPI means the default, not a broken file.
double newDpi(const EngineSettings& s) {
    const double R = Val(s.encodeNewDPI);
    return R > 0 ? R : 72;
}

} // namespace

// vips' operation cache keeps the last operations with their inputs, a file's whole decoded
// picture among them; no later file asks for the same operations. Trimming it once each file is
// done keeps the batch's memory to one file's worth. The configured size stays as it was.
TrimVipsCache::~TrimVipsCache() {
    // Files end side by side: one trim at a time, or one could read the 0 of another as the size.
    static std::mutex lock;
    std::lock_guard guard(lock);
    const int max = vips_cache_get_max();
    vips_cache_set_max(0); // drops every cached operation
    vips_cache_set_max(max);
}

// The upright size the resize step gives the picture when that step comes first and only
// shrinks; invalid otherwise.
static QSize shrinkingResize(const EngineSettings& s, int resizeMode, const QString& width,
                             const QString& height, const FileWork& work, QSize upright) {
    if (resizeMode != 1 && resizeMode != 3) return {};
    const int W = upright.width(), H = upright.height();
    FileWork probe = work; // the step itself settles the DPI and sounds the alert
    const ScaleTarget t = scaleTarget(s, probe, W, H, whole(Val(width)), whole(Val(height)), resizeMode == 3);
    if (t.skip || t.width < 1 || t.height < 1 || t.width > W || t.height > H) return {};
    return QSize(int(t.width), int(t.height));
}

// The smallest size the resize step needs of the decoded picture (twice its target), when that
// step comes first and only shrinks: the decoder may then skip the detail the resize would
// average away. Invalid when the picture is needed at full size. Only transparency removal,
// which keeps the size, runs before the resize.
QSize decodeSizeNeeded(const EngineSettings& s, int resizeMode, const QString& width, const QString& height,
                       const FileWork& work, const DictionaryRef& props) {
    // The steps see the picture upright: so does the size they ask for.
    const QSize upright = imaging::uprightPixelSize(props);
    if (!upright.isValid()) return {};
    if (work.scale < 1.0)
        return QSize(int(atScale(upright.width(), work.scale)), int(atScale(upright.height(), work.scale)));
    const QSize t = shrinkingResize(s, resizeMode, width, height, work, upright);
    if (!t.isValid()) return {};
    // Twice the target: the decoder's block average alone is too sharp and aliases; the resize's
    // Lanczos kernel then does the last halving or more, as vips' own thumbnailer does.
    return QSize(std::min(upright.width(), 2 * t.width()), std::min(upright.height(), 2 * t.height()));
}

// With several threads reading a streamed picture, vips puts black in place of the rows its decoder
// failed on and may then report no error. Any such fault in the process since the stream began
// sends the file to a decode in memory, which reports its damage or shows the fault was another's.
static QString faultSince(const QString& path, quint64 faultsBefore) {
    if (imaging::decodeFaults() == faultsBefore) return {};
    const imaging::ImageSource again(path);
    QString error;
    if (again.createImageAtIndex(0, &error)) return {};
    return error.isEmpty() ? QStringLiteral("cannot decode the image") : error;
}

// A picture stored turned (Orientation 2 to 8) whose first step is a shrinking resize: it streams
// from its file into that resize on its stored frame, and only the reduced picture is turned.
// A turn reads a picture out of order, so turning first would mean holding it whole, and turning
// the full size costs as much as decoding it. The resize step then finds the picture at its
// target already.
static bool readTurnedAfterResize(imaging::ImageSource& src, int orientation, QSize atLeast, QSize target,
                                  const DictionaryRef& props, imaging::Image* image, QString* reason,
                                  StopToken* stop) {
    const bool swaps = imaging::orientationSwapsSides(orientation);
    if (swaps) {
        atLeast.transpose();
        target.transpose();
    }
    QString err;
    bool streamed = false;
    const quint64 faultsBefore = imaging::decodeFaults();
    auto stored = src.createReducedImageAtIndex(0, atLeast.width(), atLeast.height(), &err, &streamed);
    if (!stored) {
        *reason = err.isEmpty() ? QStringLiteral("cannot decode the image") : err;
        return false;
    }
    auto reducedPixels = imaging::stretch(stored->pixels(), target.width(), target.height(), &err);
    if (!reducedPixels) {
        *reason = err;
        return false;
    }
    // The decode and the resize run here, as one stream: a stop kills them.
    if (stop) stop->hold(*reducedPixels);
    try {
        *reducedPixels = reducedPixels->copy_memory();
    } catch (const vips::VError& e) {
        vips_error_clear();
        *reason = imaging::decodeFailedMessage(src.path(), QString::fromUtf8(e.what()));
        return false;
    }
    if (const QString fault = streamed ? faultSince(src.path(), faultsBefore) : QString(); !fault.isEmpty()) {
        *reason = fault;
        return false;
    }
    auto upright = imaging::applyOrientation(*reducedPixels, orientation, &err);
    if (!upright) {
        *reason = err;
        return false;
    }
    *image = imaging::withSourcePixelSize(stored->withPixels(*upright), imaging::uprightPixelSize(props));
    return true;
}

bool readSource(const EngineSettings& s, int resizeMode, const QString& width, const QString& height,
                imaging::ImageSource& src, FileWork& work, DictionaryRef* props, imaging::Image* image,
                QString* reason) {
    if (!src.isValid()) {
        *reason = src.error().isEmpty() ? QStringLiteral("cannot read the image") : src.error();
        return false;
    }
    *props = src.propertiesAtIndex(0);
    readWorkingValues(*props, work);
    if (work.scale != 1.0) work.fullSize = imaging::uprightPixelSize(*props);
    QString err;
    const QSize atLeast = decodeSizeNeeded(s, resizeMode, width, height, work, *props);
    const bool reduced = work.scale < 1.0 && atLeast.isValid();
    // A resize that reads the whole picture once, top to bottom, comes first: the decode can
    // stream into it, as a thumbnailer's does, instead of holding the full-size picture.
    bool streamed = false;
    const bool mayStream = work.mayStream && work.scale == 1.0 && atLeast.isValid();
    // Transparency removal, which comes before the resize, would then come after it.
    if (mayStream && work.orientation != 1 && !s.encodeRemoveTransparency) {
        const QSize target =
            shrinkingResize(s, resizeMode, width, height, work, imaging::uprightPixelSize(*props));
        return readTurnedAfterResize(src, work.orientation, atLeast, target, *props, image, reason,
                                     work.stop);
    }
    // Upright before any step: sizes, crop edges, watermark corners, turns and mirrors then
    // mean what the user sees.
    auto decoded = imaging::decodeUpright(src, 0, atLeast, &err, mayStream ? &streamed : nullptr);
    if (!decoded) {
        *reason = err.isEmpty() ? QStringLiteral("cannot decode the image") : err;
        return false;
    }
    *image = *decoded;
    work.streamingFrom = streamed ? src.path() : QString();
    work.faultsBefore = imaging::decodeFaults();
    if (reduced && QSize(image->width(), image->height()) != atLeast) {
        // Exactly at the scale, as the steps take it; the file's own size stays known.
        auto exact = imaging::stretch(image->pixels(), atLeast.width(), atLeast.height(), &err);
        if (!exact) {
            *reason = err;
            return false;
        }
        *image = imaging::withSourcePixelSize(image->withPixels(*exact), imaging::uprightPixelSize(*props));
    }
    return true;
}

bool settleStreamed(FileWork& work, imaging::Image* image) {
    if (work.streamingFrom.isEmpty()) return true;
    const QString path = std::exchange(work.streamingFrom, QString());
    if (work.stop) work.stop->hold(*image); // the decode and the resize run here: a stop kills them
    try {
        *image = image->withPixels(image->pixels().copy_memory());
    } catch (const vips::VError& e) {
        vips_error_clear();
        work.fatal = imaging::decodeFailedMessage(path, QString::fromUtf8(e.what()));
        return false;
    }
    const QString fault = faultSince(path, work.faultsBefore);
    if (fault.isEmpty()) return true;
    work.fatal = fault;
    return false;
}

// Reads the working values of Kcolorprofile, KColorModel and dpi from the first image's properties.
void readWorkingValues(const DictionaryRef& props, FileWork& work) {
    const QString profile = textOf(props, Key::ProfileName);
    work.KColorModel = textOf(props, Key::ColorModel);
    work.Kcolorprofile = !profile.isEmpty() ? profile : work.KColorModel;
    work.orientation = imaging::orientationOf(props);
    work.dpi = 72;
    if (props && props->hasKey(Key::DPIWidth)) {
        // The nearest whole DPI: files state densities per metre or per centimetre, so "300 DPI"
        // arrives as 299.9994 (11811 px/m) or 299.72 (118 px/cm), which must still be 300.
        const int d = platform::toInt32(std::round(props->value(Key::DPIWidth).toDouble()));
        work.dpi = d > 0 ? d : 72;
    }
}

void markUpright(Dictionary& props) {
    if (props.hasKey(Key::Orientation)) props.setValue(Key::Orientation, 1);
    if (auto tiff = props.child(Key::TIFFDictionary); tiff && tiff->hasKey(Key::Orientation))
        tiff->setValue(Key::Orientation, 1);
}

QString exifDateOriginal(const DictionaryRef& props) {
    return props ? textOf(props->child(Key::ExifDictionary), Key::ExifDateTimeOriginal) : QString();
}

// One watermark, the first that applies: the Exif date, the picture, the text.
imaging::Image applyWatermark(const EngineSettings& s, FileWork& work, const imaging::Image& image,
                              const QString& exifDate) {
    switch (chosenWatermark(s, exifDate)) {
    case WatermarkKind::ExifDate:
        return addWaterMarkText(s, work, image, exifDate);
    case WatermarkKind::Picture:
        return addWaterMark(s, work, image);
    case WatermarkKind::Text:
        return addWaterMarkText(s, work, image, s.WatermarkTXT);
    case WatermarkKind::None:
        break;
    }
    return image;
}

imaging::Image runFilterChain(const EngineSettings& s, FileWork& work, const imaging::Image& image, bool lion,
                              bool mavericks) {
    const imaging::CIImage out = DoFilter(s, work, imaging::CIImage::fromImage(image), lion, mavericks);
    if (out.isNull()) {
        work.problems << QStringLiteral("filters left out: ") + out.error();
        return image;
    }
    return out.toImage();
}

// Whether a step after the resize reads the picture: a turn reads it out of order, the others
// may read it more than once. Without one, a streamed picture can stream on into the writer.
static bool stepsAfterResize(const EngineSettings& s, const FileContext& ctx, FileWork work,
                             const imaging::Image& image, const DictionaryRef& props) {
    const QString exifDate =
        s.encodeTextWatermark && s.encodeaddWatermarkDate ? exifDateOriginal(props) : QString();
    return s.encodeRotate > 0 || s.encodeHorizontalMirror || s.encodeVerticalMirror ||
           (ctx.histrogramIniDone && !work.levels.isNeutral()) || s.encodeAutoLevel ||
           chosenWatermark(s, exifDate) != WatermarkKind::None ||
           cropRequest(s, work, image.width(), image.height()).applies ||
           filtersRun(s, ctx.IsOSLion, ctx.IsOSMavericks);
}

imaging::Image processPicture(const EngineSettings& s, const FileContext& ctx, FileWork& work,
                              const imaging::Image& decoded, const DictionaryRef& props,
                              PictureStepsRun run) {
    const bool all = run == PictureStepsRun::All;
    imaging::Image image = decoded;
    // A stop ends the steps between two of them; the result of each is the picture held in work.
    const auto stopped = [&] { return !goOn(work.stop, image); };
    // The picture steps, in their fixed order.
    if (all && s.encodeRemoveTransparency) image = RemovePNGAlpha(s, work, image);
    if (s.encodeResolution == 1)
        image =
            DoScaling(s, work, image, whole(Val(s.encoderencodeWidth)), whole(Val(s.encoderencodeHeight)));
    if (s.encodeResolution == 3)
        image = DoScalingtoFit(s, work, image, whole(Val(s.encoderencodeWidth)),
                               whole(Val(s.encoderencodeHeight)));
    if (stopped()) return image;
    if ((!all || stepsAfterResize(s, ctx, work, image, props)) && !settleStreamed(work, &image)) return image;
    if (stopped()) return image;
    if (s.encodeRotate > 0 || s.encodeHorizontalMirror || s.encodeVerticalMirror)
        image = DoRotate(s, work, image);
    if (run == PictureStepsRun::BeforeCrop) return image;
    if (!all) return DoCrop(s, work, imaging::CIImage::fromImage(image)).toImage();
    if (stopped()) return image;
    // The kept ranges decide, not the level fields: those show one channel only, so a change made
    // in another channel would be lost.
    if (ctx.histrogramIniDone && !work.levels.isNeutral()) image = DoHistogram(s, work, image);
    if (stopped()) return image;
    if (s.encodeAutoLevel) image = DoAutoLevel(s, work, image);
    if (stopped()) return image;
    const QString exifDate =
        s.encodeTextWatermark && s.encodeaddWatermarkDate ? exifDateOriginal(props) : QString();
    image = applyWatermark(s, work, image, exifDate);
    if (stopped()) return image;
    return runFilterChain(s, work, image, ctx.IsOSLion, ctx.IsOSMavericks);
}

FileResult convertToFile(const EngineSettings& s, const FileContext& ctx, const QString& source,
                         const QString& outputExtension, const QString& typeIdentifier,
                         const std::function<void(const QString&)>& onOutputNamed) {
    const NamingResult named = CreateOutputFile(s, ctx.outputFolder, source, outputExtension);
    if (named.path.isEmpty()) {
        FileResult result;
        result.reason = named.error;
        return result;
    }
    if (onOutputNamed) onOutputNamed(named.path);
    return convertToNamedFile(s, ctx, source, named.path, outputExtension, typeIdentifier);
}

FileResult stoppedResult(const QString& output) {
    FileResult result;
    result.output = output;
    result.cancelled = true;
    result.reason = QStringLiteral("stopped before it was finished");
    return result;
}

FileResult convertToNamedFile(const EngineSettings& s, const FileContext& ctx, const QString& source,
                              const QString& output, const QString& outputExtension,
                              const QString& typeIdentifier, StopToken* stop) {
    FileResult result;
    result.output = output;
    if (!goOn(stop)) return stoppedResult(output);

    const TrimVipsCache trimAfterFile; // declared first: runs after this file's images are gone
    const ReleaseHeld releaseHeld(stop);
    imaging::ImageSource src(source);
    FileWork work;
    work.levels = ctx.levels;
    work.mayStream = true;
    work.stop = stop;
    imaging::Image image;
    DictionaryRef props;
    const bool read = readSource(s, s.encodeResolution, s.encoderencodeWidth, s.encoderencodeHeight, src,
                                 work, &props, &image, &result.reason);
    if (!goOn(stop)) return stoppedResult(output);
    if (!read) return result;

    DictionaryRef F, P;
    // Everything the source's metadata holds beyond the dictionaries (XMP, maker notes, Photoshop's
    // records), with the stored types and values; P's changes are applied to it when written.
    imaging::ImageMetadata M;
    if (s.copyEXIF) {
        F = src.properties();
        P = props->deepCopy(); // a dictionary of its own: the changes below stay out of props
        M = src.metadataAtIndex(0);
    }

    image = processPicture(s, ctx, work, image, props);
    if (!goOn(stop, image)) return stoppedResult(output);
    // Still streaming from the source: JPEG, PNG and TIFF writers read it once, top to bottom, so
    // decoding, resizing and encoding overlap as one stream. The other writers take it from memory.
    const QString streamedFrom = work.streamingFrom;
    const bool streamsIntoWriter = !streamedFrom.isEmpty() && (typeIdentifier == imaging::Type::JPEG ||
                                                               typeIdentifier == imaging::Type::PNG ||
                                                               typeIdentifier == imaging::Type::TIFF);
    if (!streamsIntoWriter) settleStreamed(work, &image);
    if (!goOn(stop, image)) return stoppedResult(output);
    if (!work.fatal.isEmpty()) {
        result.reason = work.fatal;
        return result;
    }

    // Colour space: the pixels carry the space they are in. An RGB source kept its profile
    // through every step, an untagged one stays untagged; grey and CMYK sources stayed as they
    // were, or were converted through their own profile into the sRGB they are labelled with.
    // Relabelling them here (with sRGB or a generic RGB) would shift every colour.

    imaging::ImageDestination dest(output, typeIdentifier, 1);
    if (streamsIntoWriter || stop) {
        // A file stopped while it was written keeps nothing under its name, however far the
        // writer got.
        const quint64 faultsBefore = work.faultsBefore;
        dest.setCheckBeforeCommit([streamsIntoWriter, streamedFrom, faultsBefore, stop] {
            if (!goOn(stop)) return QStringLiteral("stopped before it was finished");
            return streamsIntoWriter ? faultSince(streamedFrom, faultsBefore) : QString();
        });
    }
    if (s.copyEXIF) {
        if (isLossyExtension(outputExtension)) P->setValue(Key::LossyCompressionQuality, s.compressionValue);
        if (s.encodereChangeDate) {
            const QString D = exifDateText(ctx.dateValue);
            if (auto exif = P->child(Key::ExifDictionary)) {
                exif->setValue(Key::ExifDateTimeOriginal, D);
                exif->setValue(Key::ExifDateTimeDigitized, D);
            }
            if (auto tiff = P->child(Key::TIFFDictionary)) tiff->setValue(Key::TIFFDateTime, D);
            // The same dates in XMP and IPTC, where the source holds them: no viewer may go on
            // showing the old one.
            M.setValueMatchingImageProperty(Key::ExifDictionary, Key::ExifDateTimeOriginal, D);
            M.setValueMatchingImageProperty(Key::ExifDictionary, Key::ExifDateTimeDigitized, D);
            M.setValueMatchingImageProperty(Key::TIFFDictionary, Key::TIFFDateTime, D);
        }
        if (s.encodedpi > 0) {
            const double R = newDpi(s);
            if (auto tiff = P->child(Key::TIFFDictionary)) {
                tiff->setValue(Key::TIFFXResolution, R);
                tiff->setValue(Key::TIFFYResolution, R);
            }
            if (auto jfif = P->child(Key::JFIFDictionary)) {
                jfif->setValue(Key::JFIFXDensity, R);
                jfif->setValue(Key::JFIFYDensity, R);
            }
            if (auto png = P->child(Key::PNGDictionary)) {
                png->setValue(Key::PNGXPixelsPerMeter, R * 1000.0 / 25.4);
                png->setValue(Key::PNGYPixelsPerMeter, R * 1000.0 / 25.4);
            }
            P->setValue(Key::DPIHeight, R);
            P->setValue(Key::DPIWidth, R);
        }
        const std::pair<bool, const QString*> removals[] = {
            {s.encodeencoderemoveEXIF, &Key::ExifDictionary},
            {s.encoderencoderemoveGPS, &Key::GPSDictionary},
            {s.encoderencoderemoveGIF, &Key::GIFDictionary},
            {s.encoderencoderemoveIPTC, &Key::IPTCDictionary},
            {s.encoderencoderemoveDNG, &Key::DNGDictionary},
            {s.encoderencoderemoveTIFF, &Key::TIFFDictionary},
        };
        for (const auto& [on, key] : removals) {
            if (!on) continue;
            if (P->hasKey(*key)) P->remove(*key);
            // Also where the source keeps the group's data outside the dictionary (XMP's GPS
            // properties, for one), even when P never held the group.
            M.removeImagePropertyGroup(*key);
        }
        // The pixels were turned upright when they were read: the tag must not turn them again.
        markUpright(*P);
        dest.setProperties(F);
        dest.addImageAndMetadata(image, M, P);
    } else {
        auto Q = Dictionary::create();
        if (isLossyExtension(outputExtension)) Q->setValue(Key::LossyCompressionQuality, s.compressionValue);
        // The DPI is a setting of the image, not metadata: it is written with copying off too.
        if (s.encodedpi > 0) {
            const double R = newDpi(s);
            Q->setValue(Key::DPIHeight, R);
            Q->setValue(Key::DPIWidth, R);
        }
        dest.addImage(image, Q);
    }
    if (!dest.finalize()) {
        if (!goOn(stop)) return stoppedResult(output);
        result.reason =
            dest.error().isEmpty() ? QStringLiteral("the output could not be written") : dest.error();
        // A damaged source may fail only while the writer reads it: say so, as a decode in memory would.
        QString decodeError;
        vips_error_clear(); // the writer's lines would be read back as the decoder's
        if (streamsIntoWriter && !imaging::ImageSource(streamedFrom).createImageAtIndex(0, &decodeError) &&
            !decodeError.isEmpty())
            result.reason = decodeError;
        return result;
    }
    result.ok = true;
    result.problems = work.problems;
    return result;
}

} // namespace engine
