#include "imaging/ImageSource.h"
#include "imaging/DecodeLimits_p.h"
#include "imaging/ExtraReaders_p.h"
#include "imaging/FileSniff_p.h"
#include "imaging/Metadata.h"
#include "imaging/Metadata_p.h"
#include "imaging/PropertyKeys.h"
#include "imaging/VipsLoad_p.h"
#include "imaging/isolation/Isolation_p.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <map>

namespace imaging {

using platform::Dictionary;
using platform::DictionaryRef;

namespace {

QByteArray blob(const vips::VImage& im, const char* field) {
    if (im.get_typeof(field) != VIPS_TYPE_BLOB) return {};
    size_t len = 0;
    const void* data = nullptr;
    if (vips_image_get_blob(im.get_image(), field, &data, &len) || !data) return {};
    return QByteArray(static_cast<const char*>(data), qsizetype(len));
}

std::optional<int> intField(const vips::VImage& im, const char* field) {
    if (im.get_typeof(field) == 0) return std::nullopt;
    int v = 0;
    if (vips_image_get_int(im.get_image(), field, &v)) {
        vips_error_clear();
        return std::nullopt;
    }
    return v;
}

// Decodes the picture top to bottom on the calling thread, keeping nothing: vips' own threads
// may put black in place of tiles whose decoder failed and report no error (vips 8.14), one thread
// alone gets every failure back.
bool decodesOnThisThread(const QString& loader, const QString& path, int index,
                         const detail::LoadOptions& options, QString* error) {
    auto im = detail::openWithLoader(loader, path, index, error, options);
    if (!im) return false;
    VipsRegion* region = vips_region_new(im->get_image());
    bool ok = region != nullptr;
    const int strip = 64; // rows at a time: no full-size buffer of its own
    for (int top = 0; ok && top < im->height(); top += strip) {
        VipsRect rows{0, top, im->width(), std::min(strip, im->height() - top)};
        ok = vips_region_prepare(region, &rows) == 0;
    }
    if (region) g_object_unref(region);
    if (!ok && error) *error = detail::takeVipsError(QStringLiteral("the picture data cannot be decoded"));
    return ok;
}

// A loader that could not even start: a file cut off before its picture data is told as such.
QString readFailedMessage(const QString& path, const QString& loaderMessage) {
    if (endedEarly(loaderMessage)) return cutOffMessage(path);
    return QStringLiteral("Cannot read \"%1\": %2").arg(QFileInfo(path).fileName(), loaderMessage.trimmed());
}

QString colorModel(VipsInterpretation in, int bands) {
    switch (in) {
    case VIPS_INTERPRETATION_B_W:
    case VIPS_INTERPRETATION_GREY16:
        return Key::ColorModelGray;
    case VIPS_INTERPRETATION_CMYK:
        return Key::ColorModelCMYK;
    case VIPS_INTERPRETATION_LAB:
    case VIPS_INTERPRETATION_LABQ:
    case VIPS_INTERPRETATION_LABS:
        return Key::ColorModelLab;
    default:
        return bands <= 2 ? Key::ColorModelGray : Key::ColorModelRGB;
    }
}

int bitsPerSample(VipsBandFormat f) {
    switch (f) {
    case VIPS_FORMAT_UCHAR:
    case VIPS_FORMAT_CHAR:
        return 8;
    case VIPS_FORMAT_USHORT:
    case VIPS_FORMAT_SHORT:
        return 16;
    case VIPS_FORMAT_DOUBLE:
    case VIPS_FORMAT_DPCOMPLEX:
        return 64;
    default:
        return 32;
    }
}

// Density from TIFF/Exif resolution tags (unit 2 inch, the default; 3 cm; 1 none).
std::optional<detail::Density> tiffDensity(const Dictionary& props) {
    const DictionaryRef tiff = props.child(Key::TIFFDictionary);
    if (!tiff) return std::nullopt;
    bool okX = false, okY = false;
    const double x = tiff->lookup(Key::TIFFXResolution).toDouble(&okX);
    double y = tiff->lookup(Key::TIFFYResolution).toDouble(&okY);
    if (!okX || x <= 0) return std::nullopt;
    if (!okY || y <= 0) y = x;
    const int unit = tiff->lookup(Key::TIFFResolutionUnit, 2).toInt();
    if (unit == 3) return detail::Density{x * 2.54, y * 2.54};
    if (unit == 2) return detail::Density{x, y};
    return std::nullopt;
}

// Header fields of an image reduced on load: its size then and the file's own size.
constexpr const char* kReducedWidthField = "vantrell-reduced-width";
constexpr const char* kReducedHeightField = "vantrell-reduced-height";
constexpr const char* kSourceWidthField = "vantrell-source-width";
constexpr const char* kSourceHeightField = "vantrell-source-height";

// A side reduced on load: vips keeps the whole blocks only.
int reducedSide(int side, int shrink) {
    return side / shrink;
}

// The largest JPEG load reduction that keeps both sides at least minWidth x minHeight.
int jpegShrink(int width, int height, int minWidth, int minHeight) {
    minWidth = std::max(1, minWidth);
    minHeight = std::max(1, minHeight);
    for (int f : {8, 4, 2})
        if (reducedSide(width, f) >= minWidth && reducedSide(height, f) >= minHeight) return f;
    return 1;
}

// Decoded pixels as the steps take them: grey/RGB (+alpha) or CMYK, 16 bits per band when the
// file holds 16 (PNG, TIFF, PSD, RAW), else 8.
vips::VImage toStepPixels(vips::VImage im, bool* madeSRGB) {
    *madeSRGB = false;
    const VipsInterpretation in = im.interpretation();
    if (im.coding() == VIPS_CODING_LABQ) im = im.LabQ2Lab();
    if (im.coding() == VIPS_CODING_RAD) im = im.rad2float();
    // 16-bit grey, RGB and CMYK stay 16-bit: the steps and the PNG, TIFF and PSD writers keep them.
    const bool deep = im.format() == VIPS_FORMAT_USHORT &&
                      (in == VIPS_INTERPRETATION_RGB16 || in == VIPS_INTERPRETATION_GREY16 ||
                       in == VIPS_INTERPRETATION_CMYK || in == VIPS_INTERPRETATION_sRGB ||
                       in == VIPS_INTERPRETATION_B_W || in == VIPS_INTERPRETATION_MULTIBAND);
    if (in == VIPS_INTERPRETATION_LAB || in == VIPS_INTERPRETATION_LABS || in == VIPS_INTERPRETATION_LABQ ||
        in == VIPS_INTERPRETATION_XYZ || in == VIPS_INTERPRETATION_scRGB || in == VIPS_INTERPRETATION_HSV ||
        in == VIPS_INTERPRETATION_LCH || in == VIPS_INTERPRETATION_CMC || in == VIPS_INTERPRETATION_YXY) {
        *madeSRGB = true;
        im = im.colourspace(VIPS_INTERPRETATION_sRGB);
    } else if (deep) {
        // as it is
    } else if (in == VIPS_INTERPRETATION_RGB16) {
        im = im.colourspace(VIPS_INTERPRETATION_sRGB); // scales colour and alpha by 1/256
    } else if (in == VIPS_INTERPRETATION_GREY16) {
        im = im.colourspace(VIPS_INTERPRETATION_B_W);
    }
    if (deep && im.format() == VIPS_FORMAT_USHORT) {
        // 16 bits kept
    } else if (im.format() == VIPS_FORMAT_USHORT) {
        im = (im >> 8).cast(VIPS_FORMAT_UCHAR);
    } else if (im.format() == VIPS_FORMAT_SHORT) {
        im = ((im > 0).ifthenelse(im, 0) >> 7).cast(VIPS_FORMAT_UCHAR);
    } else if (im.format() != VIPS_FORMAT_UCHAR) {
        im = im.cast(VIPS_FORMAT_UCHAR); // clips to 0..255
    }
    // More bands than the steps know (extra channels of TIFF and PSD): keep colour and alpha.
    const bool cmyk = im.interpretation() == VIPS_INTERPRETATION_CMYK;
    const int keep = cmyk ? 4 : (im.bands() >= 3 ? std::min(im.bands(), 4) : im.bands());
    if (im.bands() > keep) im = im.extract_band(0, vips::VImage::option()->set("n", keep));
    if (!cmyk) {
        const bool grey = im.bands() <= 2, sixteen = im.format() == VIPS_FORMAT_USHORT;
        const VipsInterpretation want = sixteen
                                            ? (grey ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16)
                                            : (grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
        if (im.interpretation() != want) im = im.copy(vips::VImage::option()->set("interpretation", want));
    }
    return im;
}

} // namespace

struct ImageSource::Impl {
    QString path;
    QString error;
    QString type;
    QString loader;
    int count = 0;
    qint64 fileSize = 0;
    QByteArray head;
    std::optional<vips::VImage> first;
    // A reader of our own for the whole file (RAW, icons), with what it reported of the image.
    std::optional<detail::ExtraReader> extra;
    std::optional<detail::ExtraHeader> extraHeader;
    mutable std::map<int, DictionaryRef> imageProps;
    mutable ImageMetadata stored; // of image 0, read with its properties

    bool valid() const { return first || extraHeader; }
    QSize firstSize() const {
        return extraHeader ? QSize(extraHeader->width, extraHeader->height)
                           : QSize(first->width(), first->height());
    }

    std::optional<vips::VImage> header(int index, QString* err) const {
        if (index == 0 && first) return first;
        return detail::openWithLoader(loader, path, index, err);
    }
    DictionaryRef buildImageProps(int index, ImageMetadata* metadata) const;
    // The properties of image index, built once; null when they cannot be read.
    DictionaryRef cachedProps(int index) const {
        auto it = imageProps.find(index);
        if (it == imageProps.end()) {
            DictionaryRef built;
            try {
                built = buildImageProps(index, index == 0 ? &stored : nullptr);
            } catch (const vips::VError&) {
                built = nullptr;
            }
            if (!built) return nullptr;
            it = imageProps.emplace(index, built).first;
        }
        return it->second;
    }
    // shrink: JPEG's reduction while decoding; atLeast: the smallest size a reader of ours may
    // decode to (invalid for the full size).
    std::optional<Image> decode(int index, int shrink, QSize atLeast, QString* error,
                                bool* streamed = nullptr) const;
    // Whether an image vips' loader opened may be left in the file for its reader to decode once,
    // top to bottom: the mainstream loaders in this process stream. The readers of ours and the
    // helper process hand over decoded pixels anyway.
    bool streams(int index) const {
        return index == 0 && !detail::decodesInHelper(loader) &&
               (type == Type::JPEG || type == Type::PNG || type == Type::TIFF);
    }
};

ImageSource::ImageSource(const QString& path) : d(std::make_unique<Impl>()) {
    ensureVips();
    d->path = path;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        d->error = QStringLiteral("The file \"%1\" does not exist.").arg(path);
        return;
    }
    d->fileSize = info.size();
    if (d->fileSize == 0) {
        d->error = QStringLiteral("The file \"%1\" is empty.").arg(path);
        return;
    }
    d->head = detail::readHead(path, 256 * 1024); // room for Exif and ICC segments before JFIF
    if (const auto choice = detail::extraReaderFor(path, d->head)) {
        QString err;
        bool fallBack = false;
        if (auto h = detail::extraHeader(choice->reader, path, 0, &err, &fallBack)) {
            d->extra = choice->reader;
            d->type = h->type;
            d->count = h->count;
            d->extraHeader = std::move(h);
            return;
        }
        if (!fallBack) {
            d->error = QStringLiteral("Cannot read \"%1\": %2").arg(info.fileName(), err);
            return;
        }
    }
    QString searchError;
    d->loader = detail::findLoader(path, d->head, &searchError);
    if (!searchError.isEmpty()) {
        d->error = QStringLiteral("Cannot read \"%1\": %2").arg(info.fileName(), searchError);
        return;
    }
    d->type = d->loader.isEmpty() ? QString() : detail::typeForLoader(d->loader, d->head, path);
    if (d->type.isEmpty()) {
        d->error = QStringLiteral("\"%1\" is not a picture file that can be read.").arg(info.fileName());
        return;
    }
    try {
        QString err;
        d->first = detail::openWithLoader(d->loader, path, 0, &err);
        if (!d->first) {
            d->error = readFailedMessage(path, err);
            d->type.clear();
            return;
        }
        d->count = std::max(1, intField(*d->first, "n-pages").value_or(1));
    } catch (const vips::VError& e) {
        d->error = readFailedMessage(path, QString::fromUtf8(e.what()));
        d->type.clear();
        d->first.reset();
    }
}

ImageSource::~ImageSource() = default;
ImageSource::ImageSource(ImageSource&&) noexcept = default;
ImageSource& ImageSource::operator=(ImageSource&&) noexcept = default;

bool ImageSource::isValid() const {
    return d->valid();
}
QString ImageSource::error() const {
    return d->error;
}
QString ImageSource::path() const {
    return d->path;
}
QString ImageSource::typeIdentifier() const {
    return d->type;
}
int ImageSource::count() const {
    return isValid() ? d->count : 0;
}

DictionaryRef ImageSource::properties() const {
    auto props = Dictionary::create();
    props->setValue(Key::FileSize, qlonglong(d->fileSize));
    if (!isValid()) return props;
    if (d->type == Type::GIF || d->type == Type::TIFF) props->setValue(Key::ImageCount, d->count);
    if (d->type == Type::GIF) {
        if (auto loop = intField(*d->first, "loop")) {
            auto gif = Dictionary::create();
            gif->setValue(QStringLiteral("LoopCount"), *loop);
            props->setChild(Key::GIFDictionary, gif);
        }
    }
    return props;
}

DictionaryRef ImageSource::propertiesAtIndex(int index) const {
    if (!isValid() || index < 0 || index >= d->count) return nullptr;
    const DictionaryRef props = d->cachedProps(index);
    return props ? props->deepCopy() : nullptr;
}

ImageMetadata ImageSource::metadataAtIndex(int index) const {
    if (!isValid() || index != 0 || !d->cachedProps(0)) return {};
    return d->stored;
}

DictionaryRef ImageSource::Impl::buildImageProps(int index, ImageMetadata* metadata) const {
    QString err;
    std::optional<vips::VImage> im; // vips' header; none for a reader of ours
    if (!extraHeader) {
        im = header(index, &err);
        if (!im) return nullptr;
    }
    auto props = Dictionary::create();
    if (im) {
        props->setValue(Key::PixelWidth, im->width());
        props->setValue(Key::PixelHeight, im->height());
        props->setValue(Key::Depth, bitsPerSample(im->format()));
        props->setValue(Key::HasAlpha, im->has_alpha());
        props->setValue(Key::ColorModel, colorModel(im->interpretation(), im->bands()));
    } else {
        props->setValue(Key::PixelWidth, extraHeader->width);
        props->setValue(Key::PixelHeight, extraHeader->height);
        props->setValue(Key::Depth, extraHeader->bitsPerSample);
        props->setValue(Key::HasAlpha, extraHeader->hasAlpha);
        props->setValue(Key::ColorModel, colorModel(extraHeader->interpretation, extraHeader->bands));
    }
    const QByteArray icc = im ? blob(*im, VIPS_META_ICC_NAME) : extraHeader->icc;
    if (!icc.isEmpty()) {
        const QString name = iccDescription(icc);
        if (!name.isEmpty()) props->setValue(Key::ProfileName, name);
    }

    // Exif, TIFF, GPS, IPTC: exiv2 reads the file's first image; vips' Exif and XMP blocks cover
    // the formats exiv2 0.27 cannot open and the later pages.
    if (index == 0) metadata::readInto(path, *props, metadata, nullptr);
    const bool hasExif = props->child(Key::ExifDictionary) || props->child(Key::TIFFDictionary) ||
                         props->child(Key::GPSDictionary);
    if (!hasExif && im)
        metadata::detail::readBlocks(blob(*im, VIPS_META_EXIF_NAME), blob(*im, VIPS_META_XMP_NAME), *props,
                                     metadata);
    if (type == Type::TIFF && index > 0 && props->hasKey(Key::TIFFDictionary)) {
        // vips' block for a later page is IFD0's again: that page's tags come from vips' header.
        props->remove(Key::TIFFDictionary);
    }
    if (const DictionaryRef tiff = props->child(Key::TIFFDictionary)) {
        const int o = tiff->lookup(Key::Orientation).toInt();
        if (o >= 1 && o <= 8) props->setValue(Key::Orientation, o);
    }
    if (extraHeader && extraHeader->orientation >= 1 && extraHeader->orientation <= 8) {
        // The format fixes it (a camera's flip), whatever the first IFD says.
        props->setValue(Key::Orientation, extraHeader->orientation);
        if (const DictionaryRef tiff = props->child(Key::TIFFDictionary))
            tiff->setValue(Key::Orientation, extraHeader->orientation);
    }

    std::optional<detail::Density> density;
    if (type == Type::JPEG) {
        density = tiffDensity(*props);
        if (auto jfif = detail::jfifHeader(head)) {
            auto group = Dictionary::create();
            group->setValue(Key::JFIFXDensity, jfif->x);
            group->setValue(Key::JFIFYDensity, jfif->y);
            group->setValue(Key::JFIFDensityUnit, jfif->unit);
            group->setValue(QStringLiteral("JFIFVersion"), QVariantList{jfif->major, jfif->minor});
            if (auto progressive = intField(*im, "interlaced"))
                group->setValue(QStringLiteral("IsProgressive"), bool(*progressive));
            props->setChild(Key::JFIFDictionary, group);
            if (!density && jfif->x > 0 && jfif->y > 0) {
                if (jfif->unit == 1) density = detail::Density{double(jfif->x), double(jfif->y)};
                if (jfif->unit == 2) density = detail::Density{jfif->x * 2.54, jfif->y * 2.54};
            }
        }
    } else if (type == Type::PNG) {
        if (auto ppm = detail::pngPixelsPerMeter(path)) {
            auto group = Dictionary::create();
            group->setValue(Key::PNGXPixelsPerMeter, ppm->first);
            group->setValue(Key::PNGYPixelsPerMeter, ppm->second);
            props->setChild(Key::PNGDictionary, group);
            density = detail::Density{ppm->first * 0.0254, ppm->second * 0.0254};
        }
    } else if (type == Type::TIFF) {
        if (index == 0) {
            density = tiffDensity(*props);
        } else if (auto unit = vips_image_get_typeof(im->get_image(), "resolution-unit"); unit != 0) {
            // vips gives pixels per mm; its default of 1 px/mm for a page without tags is not stored.
            if (std::fabs(im->xres() - 1.0) > 1e-9)
                density = detail::Density{im->xres() * 25.4, im->yres() * 25.4};
        }
    } else if (type == Type::BMP) {
        density = detail::bmpDensity(head);
    } else if (type == Type::PSD) {
        density = detail::psdDensity(path);
    } else {
        density = tiffDensity(*props);
    }
    if (density) {
        props->setValue(Key::DPIWidth, density->x);
        props->setValue(Key::DPIHeight, density->y);
    }

    if (type == Type::GIF) {
        auto gif = Dictionary::create();
        std::vector<int> delays;
        if (im->get_typeof("delay") == VIPS_TYPE_ARRAY_INT) delays = im->get_array_int("delay");
        if (!delays.empty()) {
            const double seconds = delays.front() / 1000.0;
            gif->setValue(QStringLiteral("UnclampedDelayTime"), seconds);
            // Browsers and ImageIO treat delays under 0.02 s as 0.1 s.
            gif->setValue(QStringLiteral("DelayTime"), seconds < 0.011 ? 0.1 : seconds);
        }
        if (!gif->isEmpty()) props->setChild(Key::GIFDictionary, gif);
    }
    return props;
}

std::optional<Image> ImageSource::createImageAtIndex(int index, QString* error) const {
    return d->decode(index, 1, {}, error);
}

std::optional<Image> ImageSource::createReducedImageAtIndex(int index, int minWidth, int minHeight,
                                                            QString* error, bool* streamed) const {
    int shrink = 1;
    if (isValid() && index == 0 && d->type == Type::JPEG &&
        d->first->interpretation() != VIPS_INTERPRETATION_CMYK && d->first->bands() != 4)
        shrink = jpegShrink(d->first->width(), d->first->height(), minWidth, minHeight);
    const QSize atLeast = d->extra ? QSize(std::max(1, minWidth), std::max(1, minHeight)) : QSize();
    return d->decode(index, shrink, atLeast, error, streamed);
}

std::optional<Image> ImageSource::Impl::decode(int index, int shrink, QSize atLeast, QString* error,
                                               bool* streamed) const {
    if (streamed) *streamed = false;
    const auto fail = [&](const QString& text) -> std::optional<Image> {
        if (error) *error = text;
        return std::nullopt;
    };
    if (!valid()) return fail(this->error);
    if (index < 0 || index >= count)
        return fail(QStringLiteral("\"%1\" has no image %2.").arg(path).arg(index));
    const QString name = QFileInfo(path).fileName();
    if (!detail::looksComplete(type, path)) return fail(cutOffMessage(path));
    try {
        QString err;
        // A fresh load each time: the header image of index 0 stays cheap for property reads.
        // Sequential: the pixels are read once, top to bottom.
        detail::LoadOptions options;
        options.sequential = true;
        options.shrink = shrink;
        std::optional<vips::VImage> im;
        bool vipsLoader = false;
        if (extra)
            im = detail::extraDecode(*extra, path, index, atLeast, &err);
        else if (type == Type::TIFF && detail::tiffPageNeedsExtraReader(path, index))
            im = detail::extraDecode(detail::ExtraReader::TiffPlanar, path, index, {}, &err);
        else {
            im = detail::openWithLoader(loader, path, index, &err, options);
            vipsLoader = true;
        }
        if (!im) return fail(readFailedMessage(path, err));
        const qint64 w = im->width(), h = im->height();
        if (!detail::decodableSize(w, h))
            return fail(QStringLiteral("\"%1\" is too large (%2 x %3 pixels).").arg(name).arg(w).arg(h));
        if (shrink > 1) {
            const int fullW = first->width(), fullH = first->height();
            // Not the reduction asked for: take the full size.
            if (w != reducedSide(fullW, shrink) || h != reducedSide(fullH, shrink))
                return decode(index, 1, {}, error, streamed);
        }
        bool madeSRGB = false;
        vips::VImage pixels = toStepPixels(*im, &madeSRGB);
        // Decode now, once: a damaged file fails here with a message rather than in a later step,
        // and the steps (several passes, rotations, picture conversions) read memory, not the file.
        // A caller that reads the pixels once, in order, takes them as they stream instead.
        if (streamed && vipsLoader && streams(index)) {
            *streamed = true;
            pixels = pixels.copy(); // a header of its own for the fields below, not the loader's
        } else {
            const quint64 faultsBefore = decodeFaults();
            pixels = pixels.copy_memory();
            // Its threads may have put black where the decoder failed, and said nothing: on any
            // such fault meanwhile (this file's or another's) the file is decoded again on this
            // thread alone, where a failure is never lost.
            if (vipsLoader && !detail::decodesInHelper(loader) && decodeFaults() != faultsBefore &&
                !decodesOnThisThread(loader, path, index, options, &err))
                return fail(decodeFailedMessage(path, err));
        }
        const QSize full = firstSize();
        if ((shrink > 1 || atLeast.isValid()) && index == 0 &&
            QSize(pixels.width(), pixels.height()) != full) {
            pixels.set(kReducedWidthField, pixels.width());
            pixels.set(kReducedHeightField, pixels.height());
            pixels.set(kSourceWidthField, full.width());
            pixels.set(kSourceHeightField, full.height());
        }
        ColorSpace cs = madeSRGB ? ColorSpace::sRGB() : ColorSpace::fromIcc(blob(*im, VIPS_META_ICC_NAME));
        return Image(pixels, cs);
    } catch (const vips::VError& e) {
        vips_error_clear();
        return fail(decodeFailedMessage(path, QString::fromUtf8(e.what())));
    }
}

QString cutOffMessage(const QString& path) {
    return QStringLiteral("\"%1\" is cut off: the file ends before its image data.")
        .arg(QFileInfo(path).fileName());
}

bool endedEarly(const QString& decoderMessage) {
    // libjpeg's texts: the error its source raises when the file ends (vips asks for it while it
    // reads), and the warning it gives instead when it is let go on.
    return decoderMessage.contains(QLatin1String("Premature end of input file")) ||
           decoderMessage.contains(QLatin1String("Premature end of JPEG file"));
}

QString decodeFailedMessage(const QString& path, const QString& decoderMessage) {
    if (endedEarly(decoderMessage)) return cutOffMessage(path);
    return QStringLiteral("Cannot decode \"%1\": %2")
        .arg(QFileInfo(path).fileName(), decoderMessage.trimmed());
}

QSize sourcePixelSize(const Image& image) {
    if (image.isNull()) return {};
    const vips::VImage& px = image.pixels();
    const QSize own(px.width(), px.height());
    const auto rw = intField(px, kReducedWidthField), rh = intField(px, kReducedHeightField);
    const auto w = intField(px, kSourceWidthField), h = intField(px, kSourceHeightField);
    if (!rw || !rh || !w || !h || *w < 1 || *h < 1) return own;
    // Only while the image still has the reduced size: a step that changed the size made a
    // picture of its own.
    if (QSize(*rw, *rh) != own) return own;
    return {*w, *h};
}

Image withTransposedSourceSize(const Image& image) {
    if (image.isNull()) return image;
    const auto w = intField(image.pixels(), kSourceWidthField),
               h = intField(image.pixels(), kSourceHeightField);
    if (!w || !h) return image;
    vips::VImage px = image.pixels().copy();
    px.set(kSourceWidthField, *h);
    px.set(kSourceHeightField, *w);
    const auto rw = intField(image.pixels(), kReducedWidthField),
               rh = intField(image.pixels(), kReducedHeightField);
    if (rw && rh) {
        px.set(kReducedWidthField, *rh);
        px.set(kReducedHeightField, *rw);
    }
    return image.withPixels(px);
}

Image withSourcePixelSize(const Image& image, QSize source) {
    if (image.isNull() || !source.isValid()) return image;
    vips::VImage px = image.pixels().copy();
    px.set(kReducedWidthField, px.width());
    px.set(kReducedHeightField, px.height());
    px.set(kSourceWidthField, source.width());
    px.set(kSourceHeightField, source.height());
    return image.withPixels(px);
}

} // namespace imaging
