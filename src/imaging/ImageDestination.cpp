#include "imaging/ImageDestination.h"

#include "imaging/AtomicFile.h"
#include "imaging/ImageMetadata_p.h"
#include "imaging/Init.h"
#include "imaging/MagickWriter.h"
#include "imaging/Metadata.h"
#include "imaging/OutputDensity_p.h"
#include "imaging/PdfDocument.h"
#include "imaging/PropertyKeys.h"
#include "imaging/WritePixels.h"

#include <exiv2/exiv2.hpp>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <mutex>

#include <cerrno>
#include <cmath>
#include <optional>
#include <utility>

#include <unistd.h>

namespace imaging {

namespace {

using Density = detail::OutputDensity;

enum class Format { JPEG, PNG, TIFF, GIF, BMP, TGA, JPEG2000, PICT, PSD, PDF };

std::optional<Format> formatOf(const QString& type) {
    static const std::pair<const QString*, Format> table[] = {
        {&Type::JPEG, Format::JPEG},         {&Type::PNG, Format::PNG},
        {&Type::TIFF, Format::TIFF},         {&Type::GIF, Format::GIF},
        {&Type::BMP, Format::BMP},           {&Type::TGA, Format::TGA},
        {&Type::JPEG2000, Format::JPEG2000}, {&Type::PICT, Format::PICT},
        {&Type::PSD, Format::PSD},           {&Type::PDF, Format::PDF}};
    for (const auto& [name, format] : table)
        if (type.compare(*name, Qt::CaseInsensitive) == 0) return format;
    return std::nullopt;
}

// The savers' own default quality.
constexpr int kDefaultQuality = 75;

int vipsQuality(const platform::Dictionary* props) {
    if (!props) return kDefaultQuality;
    bool ok = false;
    const double q = props->lookup(Key::LossyCompressionQuality).toDouble(&ok);
    if (!ok || !std::isfinite(q)) return kDefaultQuality;
    // vips takes 1..100; a quality of 0 asks for the smallest file.
    return std::clamp(int(std::lround(q * 100.0)), 1, 100);
}

Density densityOf(const platform::Dictionary* props) {
    return detail::outputDensity(props);
}

// The pixel savers state the density in inches. The TIFF group's resolution is copied into the
// Exif block, where readers prefer it: in the group's own unit it must say the same density, or a
// centimetre source given a new DPI (set as a bare number over its centimetre unit) would read as
// 2.54 times that. A unit-less resolution (unit 1) states only the aspect and stays as it is.
platform::DictionaryRef withAgreeingResolution(const platform::Dictionary& props, const Density& density) {
    platform::DictionaryRef out = props.deepCopy();
    const platform::DictionaryRef tiff = out->child(Key::TIFFDictionary);
    if (!tiff || (!tiff->hasKey(Key::TIFFXResolution) && !tiff->hasKey(Key::TIFFYResolution))) return out;
    bool ok = false;
    int unit = tiff->lookup(Key::TIFFResolutionUnit, 2).toInt(&ok);
    if (!ok || (unit != 1 && unit != 3)) unit = 2;
    if (unit == 1) return out;
    const double scale = unit == 3 ? 1.0 / 2.54 : 1.0;
    tiff->setValue(Key::TIFFResolutionUnit, unit);
    tiff->setValue(Key::TIFFXResolution, density.x * scale);
    tiff->setValue(Key::TIFFYResolution, density.y * scale);
    return out;
}

bool holdsMetadataGroups(const platform::Dictionary* props) {
    if (!props) return false;
    for (const QString* group :
         {&Key::ExifDictionary, &Key::TIFFDictionary, &Key::GPSDictionary, &Key::IPTCDictionary})
        if (props->child(*group)) return true;
    return false;
}

void appendSegment(QByteArray& out, unsigned char marker, const QByteArray& payload) {
    const int length = int(payload.size()) + 2;
    out.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
    out.append(payload);
}

quint16 jfifDensity(double dpi) {
    return quint16(std::clamp(std::lround(dpi), 1L, 65535L));
}

// vips writes a stripped JPEG with neither JFIF header nor profile: add both right after SOI.
QByteArray withJpegHeaders(const QByteArray& jpeg, bool jfif, const Density& density, const QByteArray& icc) {
    QByteArray headers;
    if (jfif) {
        QByteArray app0("JFIF\0\x01\x02", 7);
        const quint16 x = jfifDensity(density.x), y = jfifDensity(density.y);
        app0.append(char(1)) // dots per inch
            .append(char(x >> 8))
            .append(char(x & 0xFF))
            .append(char(y >> 8))
            .append(char(y & 0xFF))
            .append(char(0))
            .append(char(0)); // no thumbnail
        appendSegment(headers, 0xE0, app0);
    }
    // ICC profiles go in APP2 chunks of at most 65519 bytes, numbered from 1 (ICC.1 annex B.4).
    constexpr qsizetype kChunk = 65519;
    const qsizetype chunks = (icc.size() + kChunk - 1) / kChunk;
    if (!icc.isEmpty() && chunks <= 255) {
        for (qsizetype i = 0; i < chunks; ++i) {
            QByteArray app2("ICC_PROFILE\0", 12);
            app2.append(char(i + 1)).append(char(chunks)).append(icc.mid(i * kChunk, kChunk));
            appendSegment(headers, 0xE2, app2);
        }
    }
    QByteArray out;
    out.reserve(jpeg.size() + headers.size());
    out.append(jpeg.left(2)).append(headers).append(jpeg.mid(2));
    return out;
}

// A vips target on the temporary file: the savers write, seek and (libtiff) read back through
// the file's own descriptor, never through its path. (vips' descriptor target would dup() it
// without close-on-exec, for a helper process started meanwhile to inherit.) A failed write is
// kept with its reason, whether or not the saver passes it on.
// The savers call it from their own write thread while the caller waits; the lock hands the file
// over between the two in a way the thread checker sees (vips' own hand-over it cannot).
class FileTarget {
public:
    explicit FileTarget(detail::AtomicFile& file) : file_(file) {
        const std::lock_guard guard(lock_);
        VipsTargetCustom* custom = vips_target_custom_new();
        g_signal_connect(custom, "write", G_CALLBACK(&FileTarget::onWrite), this);
        g_signal_connect(custom, "read", G_CALLBACK(&FileTarget::onRead), this);
        g_signal_connect(custom, "seek", G_CALLBACK(&FileTarget::onSeek), this);
        g_signal_connect(custom, "end", G_CALLBACK(&FileTarget::onEnd), this);
        target_ = vips::VTarget(VIPS_TARGET(custom));
    }
    FileTarget(const FileTarget&) = delete;
    FileTarget& operator=(const FileTarget&) = delete;
    ~FileTarget() {
        // The saver may hold the target beyond its call: no signal may reach this object after it.
        g_signal_handlers_disconnect_by_data(target_.get_target(), this);
    }

    const vips::VTarget& target() const { return target_; }
    // Once the saver has returned.
    QString failure() const {
        const std::lock_guard guard(lock_);
        return failure_;
    }

private:
    static gint64 onWrite(VipsTargetCustom*, const void* data, gint64 length, gpointer self) {
        auto* t = static_cast<FileTarget*>(self);
        const std::lock_guard guard(t->lock_);
        if (!t->failure_.isEmpty() || length < 0 || !t->file_.write(data, size_t(length), &t->failure_)) {
            if (t->failure_.isEmpty()) t->failure_ = QStringLiteral("the encoder could not write");
            errno = EIO;
            return -1;
        }
        return length;
    }
    static gint64 onRead(VipsTargetCustom*, void* buffer, gint64 length, gpointer self) {
        auto* t = static_cast<FileTarget*>(self);
        const std::lock_guard guard(t->lock_);
        for (;;) {
            const ssize_t n = ::read(t->file_.descriptor(), buffer, size_t(std::max<gint64>(length, 0)));
            if (n < 0 && errno == EINTR) continue;
            return n;
        }
    }
    static gint64 onSeek(VipsTargetCustom*, gint64 offset, int whence, gpointer self) {
        auto* t = static_cast<FileTarget*>(self);
        const std::lock_guard guard(t->lock_);
        return ::lseek(t->file_.descriptor(), off_t(offset), whence);
    }
    static int onEnd(VipsTargetCustom*, gpointer self) {
        auto* t = static_cast<FileTarget*>(self);
        const std::lock_guard guard(t->lock_);
        return t->failure_.isEmpty() ? 0 : -1;
    }

    mutable std::mutex lock_;
    detail::AtomicFile& file_;
    vips::VTarget target_{nullptr};
    QString failure_;
};

// vips' JPEG 2000 saver writes no colour box: exiv2 adds the profile, in memory, so the file is
// written once with checked writes.
std::optional<QByteArray> jp2WithIcc(const QByteArray& jp2, const QByteArray& icc, QString* error) {
    try {
        const auto lock = detail::lockExiv2();
        std::unique_ptr<Exiv2::Image> image(
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(jp2.constData()), long(jp2.size()))
                .release());
        if (!image) throw Exiv2::Error(Exiv2::kerFileOpenFailed);
        image->readMetadata();
        Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(icc.constData()), long(icc.size()));
        image->setIccProfile(buf, true);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf out = io.read(long(io.size()));
        return QByteArray(reinterpret_cast<const char*>(out.pData_), qsizetype(out.size_));
    } catch (const Exiv2::AnyError& e) {
        if (error)
            *error =
                QStringLiteral("Cannot embed the colour profile: %1").arg(QString::fromStdString(e.what()));
        return std::nullopt;
    }
}

QByteArray blobBytes(VipsBlob* blob) {
    const auto unref = [](VipsBlob* b) { vips_area_unref(VIPS_AREA(b)); };
    std::unique_ptr<VipsBlob, decltype(unref)> owner(blob, unref);
    size_t size = 0;
    const void* data = vips_blob_get(blob, &size);
    return QByteArray(static_cast<const char*>(data), qsizetype(size));
}

struct Prepared {
    vips::VImage pixels;
    QByteArray icc;
    bool cmyk = false;
};

// Pixels in a colour model and band count the format holds; metadata fields removed.
Prepared prepare(const Image& image, Format format) {
    const bool allowCmyk = format == Format::JPEG || format == Format::TIFF;
    const bool allowGrey = format == Format::JPEG || format == Format::PNG || format == Format::TIFF ||
                           format == Format::JPEG2000;
    const bool allowAlpha = format != Format::JPEG && format != Format::PICT;
    // 16 bits go out where the format and its writer hold them.
    const bool keep16 = format == Format::PNG || format == Format::TIFF || format == Format::PSD;

    vips::VImage px = detail::toWritableDepth(image.pixels(), keep16);
    const QByteArray& icc = image.colorSpace().icc();
    const detail::IccClass kind = detail::iccClass(icc);
    Prepared out;
    if (px.interpretation() == VIPS_INTERPRETATION_CMYK && px.bands() >= 4 && allowCmyk) {
        out.pixels = px.bands() > 4 ? px.extract_band(0, vips::VImage::option()->set("n", 4)) : px;
        out.icc = kind == detail::IccClass::Cmyk ? icc : QByteArray();
        out.cmyk = true;
    } else if (px.bands() <= 2 && px.interpretation() != VIPS_INTERPRETATION_CMYK && allowGrey &&
               (kind == detail::IccClass::Gray || kind == detail::IccClass::None)) {
        out.pixels = px;
        out.icc = kind == detail::IccClass::Gray ? icc : QByteArray();
    } else {
        // GIF and TGA carry no profile: viewers take their pixels for sRGB, so they must be sRGB.
        const bool unlabelled = format == Format::GIF || format == Format::TGA;
        detail::RgbPixels rgb = unlabelled ? detail::toSRgb(image) : detail::toRgb(image, keep16);
        out.pixels = rgb.pixels;
        out.icc = unlabelled ? QByteArray() : rgb.icc;
    }
    if (!allowAlpha) out.pixels = detail::flattenOnWhite(out.pixels);
    out.pixels = detail::withoutMetadata(out.pixels);
    return out;
}

vips::VImage withDensity(const vips::VImage& in, const Density& density) {
    // vips keeps resolution in pixels per millimetre.
    return in.copy(vips::VImage::option()->set("xres", density.x / 25.4)->set("yres", density.y / 25.4));
}

vips::VImage withIcc(const vips::VImage& in, const QByteArray& icc) {
    if (icc.isEmpty()) return in;
    vips::VImage out = in.copy();
    vips_image_set_blob_copy(out.get_image(), "icc-profile-data", icc.constData(), size_t(icc.size()));
    return out;
}

} // namespace

struct ImageDestination::Impl {
    QString path;
    QString type;
    int imageCount = 1;
    platform::DictionaryRef fileProperties;
    platform::DictionaryRef properties;
    ImageMetadata metadata;
    std::optional<Image> image;
    int imagesAdded = 0;
    bool finalized = false;
    std::function<QString()> checkBeforeCommit;
    QString error;

    bool fail(const QString& message) {
        error = message;
        return false;
    }
    // Encodes into file (through its descriptor), or into *inMemory for the encoders that make
    // the whole file in memory (left empty by those that stream into the file).
    bool encode(Format format, detail::AtomicFile& file, QByteArray* inMemory, QString* message) const;
    bool writePdf();
};

ImageDestination::ImageDestination(const QString& path, const QString& typeIdentifier, int imageCount)
    : d(std::make_unique<Impl>()) {
    d->path = path;
    d->type = typeIdentifier;
    d->imageCount = imageCount;
}

ImageDestination::~ImageDestination() = default;

QString ImageDestination::error() const {
    return d->error;
}

void ImageDestination::setCheckBeforeCommit(std::function<QString()> check) {
    d->checkBeforeCommit = std::move(check);
}

void ImageDestination::setProperties(const platform::DictionaryRef& fileProperties) {
    d->fileProperties = fileProperties;
}

void ImageDestination::addImage(const Image& image, const platform::DictionaryRef& properties) {
    ++d->imagesAdded;
    if (d->imagesAdded > d->imageCount) return; // reported by finalize()
    d->image = image;
    // A copy: the caller may go on changing its dictionary after handing it over.
    d->properties = properties ? properties->deepCopy() : nullptr;
    d->metadata = ImageMetadata();
}

void ImageDestination::addImageAndMetadata(const Image& image, const ImageMetadata& metadata,
                                           const platform::DictionaryRef& properties) {
    addImage(image, properties);
    if (d->imagesAdded <= d->imageCount) d->metadata = metadata;
}

// Streams the saver's output into file; false with the reason when a write failed.
bool saveInto(detail::AtomicFile& file, const std::function<void(const vips::VTarget&)>& save,
              QString* message) {
    FileTarget target(file);
    try {
        save(target.target());
    } catch (const vips::VError&) {
        // A write that failed is told by its own reason, not by the saver's echo of it.
        if (target.failure().isEmpty()) throw;
    }
    if (!target.failure().isEmpty()) {
        if (message) *message = target.failure();
        return false;
    }
    return true;
}

bool ImageDestination::Impl::encode(Format format, detail::AtomicFile& file, QByteArray* inMemory,
                                    QString* message) const {
    const Density density = densityOf(properties.get());
    switch (format) {
    case Format::JPEG: {
        const Prepared p = prepare(*image, format);
        const vips::VImage px = withDensity(p.pixels, density);
        // strip: vips would otherwise make up an Exif block of its own; the file's metadata is
        // added by exiv2 before the file is written.
        const QByteArray jpeg = blobBytes(px.jpegsave_buffer(
            vips::VImage::option()->set("Q", vipsQuality(properties.get()))->set("strip", true)));
        // JFIF describes grey and YCbCr data only; CMYK JPEGs carry Adobe's marker instead.
        *inMemory = withJpegHeaders(jpeg, !p.cmyk, density, p.icc);
        return true;
    }
    case Format::PNG: {
        const Prepared p = prepare(*image, format);
        const vips::VImage px = withIcc(withDensity(p.pixels, density), p.icc);
        return saveInto(
            file, [&](const vips::VTarget& t) { px.pngsave_target(t); }, message);
    }
    case Format::TIFF: {
        const Prepared p = prepare(*image, format);
        const vips::VImage px = withIcc(withDensity(p.pixels, density), p.icc);
        return saveInto(
            file,
            [&](const vips::VTarget& t) {
                px.tiffsave_target(t, vips::VImage::option()
                                          ->set("compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW)
                                          ->set("predictor", VIPS_FOREIGN_TIFF_PREDICTOR_HORIZONTAL)
                                          ->set("resunit", VIPS_FOREIGN_TIFF_RESUNIT_INCH));
            },
            message);
    }
    case Format::GIF: {
        const Prepared p = prepare(*image, format);
        return saveInto(
            file, [&](const vips::VTarget& t) { p.pixels.gifsave_target(t); }, message);
    }
    case Format::JPEG2000: {
        const Prepared p = prepare(*image, format);
        // Encoded in memory: vips' JPEG 2000 saver never returns when a write into a file fails.
        QByteArray jp2 = blobBytes(
            p.pixels.jp2ksave_buffer(vips::VImage::option()->set("Q", vipsQuality(properties.get()))));
        if (!p.icc.isEmpty()) {
            auto tagged = jp2WithIcc(jp2, p.icc, message);
            if (!tagged) return false;
            jp2 = *tagged;
        }
        *inMemory = jp2;
        return true;
    }
    case Format::BMP:
    case Format::TGA:
    case Format::PICT:
    case Format::PSD: {
        const Prepared p = prepare(*image, format);
        detail::MagickWriteOptions options;
        options.format = format == Format::BMP    ? detail::MagickFormat::BMP
                         : format == Format::TGA  ? detail::MagickFormat::TGA
                         : format == Format::PICT ? detail::MagickFormat::PICT
                                                  : detail::MagickFormat::PSD;
        options.icc = p.icc;
        options.dpiX = density.x;
        options.dpiY = density.y;
        auto bytes = detail::encodeWithMagick(p.pixels, options, message);
        if (!bytes) return false;
        *inMemory = std::move(*bytes);
        return true;
    }
    case Format::PDF:
        break;
    }
    return false;
}

// One page the size of the image at its density (72 DPI: one point per pixel).
bool ImageDestination::Impl::writePdf() {
    const Density density = densityOf(properties.get());
    double w = image->width() * 72.0 / density.x;
    double h = image->height() * 72.0 / density.y;
    // Within PDF's page limit of 200 inches, keeping the proportions.
    const double fit = std::min({1.0, 14400.0 / w, 14400.0 / h});
    w = std::max(1.0, w * fit);
    h = std::max(1.0, h * fit);
    PdfDocument pdf;
    if (!pdf.open(path, QString()) || !pdf.addPage(*image, w, h) || !pdf.close()) return fail(pdf.error());
    return true;
}

bool ImageDestination::finalize() {
    if (d->finalized) return d->fail(QStringLiteral("The image has been written already."));
    d->finalized = true;
    d->error.clear();
    const auto format = formatOf(d->type);
    if (!format) return d->fail(QStringLiteral("Images of type “%1” cannot be written.").arg(d->type));
    if (d->imageCount != 1 || d->imagesAdded > 1)
        return d->fail(QStringLiteral("Only one image can be written per file."));
    if (!d->image || d->image->isNull()) return d->fail(QStringLiteral("No image to write."));
    if (!detail::isWritableSize(d->image->width(), d->image->height()))
        return d->fail(QStringLiteral("The image is %1 × %2 pixels; each side must be 1 to 32767 pixels.")
                           .arg(d->image->width())
                           .arg(d->image->height()));
    ensureVips();

    if (*format == Format::PDF) return d->writePdf();

    detail::AtomicFile file(d->path);
    QString message;
    if (!file.create(&message)) return d->fail(message);
    const QString name = QFileInfo(d->path).fileName();
    // Made in memory by the encoders that cannot stream; empty when the file holds the pixels.
    QByteArray bytes;
    try {
        if (!d->encode(*format, file, &bytes, &message))
            return d->fail(QStringLiteral("Cannot write “%1”: %2").arg(name, message));
    } catch (const vips::VError& e) {
        return d->fail(
            QStringLiteral("Cannot write “%1”: %2").arg(name, QString::fromUtf8(e.what()).trimmed()));
    }
    // The streaming encoders wrote the file already; the others made it in memory.
    const bool streamed = bytes.isEmpty();
    const bool carriesMetadata = *format == Format::JPEG || *format == Format::PNG ||
                                 *format == Format::TIFF || *format == Format::JPEG2000 ||
                                 *format == Format::PSD;
    if (carriesMetadata && (holdsMetadataGroups(d->properties.get()) || !d->metadata.isEmpty())) {
        file.reach(detail::AtomicFile::Step::Metadata);
        // Without properties the source's metadata goes out unchanged: its own groups stand in.
        const ImageMetadata::Data* stored = std::as_const(d->metadata).data();
        const platform::DictionaryRef groups = stored ? stored->groups : nullptr;
        const auto props = d->properties
                               ? withAgreeingResolution(*d->properties, densityOf(d->properties.get()))
                               : (groups ? groups->deepCopy() : platform::Dictionary::create());
        const auto failMetadata = [&] {
            return d->fail(QStringLiteral("Cannot write the metadata of “%1”: %2").arg(name, message));
        };
        // A streamed file is read back through its descriptor and written again whole through it.
        if (streamed) {
            auto written = file.readAll(&message);
            if (!written) return failMetadata();
            bytes = std::move(*written);
        }
        if (!metadata::writeInMemory(bytes, d->type, *props, d->metadata, name, &message))
            return failMetadata();
        if (streamed) {
            if (!file.replace(bytes, &message)) return failMetadata();
            bytes.clear();
        }
    }
    if (!streamed && !file.replace(bytes, &message))
        return d->fail(QStringLiteral("Cannot write “%1”: %2").arg(name, message));
    if (d->checkBeforeCommit)
        if (const QString why = d->checkBeforeCommit(); !why.isEmpty()) return d->fail(why);
    if (!file.commit(&message)) return d->fail(message);
    return true;
}

} // namespace imaging
