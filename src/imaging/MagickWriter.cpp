#include "imaging/MagickWriter.h"
#include "imaging/ColorSpace.h"

#include <Magick++.h>

#include <cmath>
#include <memory>

namespace imaging::detail {

namespace {

const char* magickName(MagickFormat f) {
    switch (f) {
    case MagickFormat::BMP:
        return "BMP";
    case MagickFormat::TGA:
        return "TGA";
    case MagickFormat::PICT:
        return "PICT";
    case MagickFormat::PSD:
        return "PSD";
    }
    return "PSD";
}

} // namespace

std::optional<QByteArray> encodeWithMagick(const vips::VImage& pixels, const MagickWriteOptions& options,
                                           QString* error) {
    const auto fail = [error](const QString& message) -> std::optional<QByteArray> {
        if (error) *error = message;
        return std::nullopt;
    };
    const int bands = pixels.bands();
    const bool deep = pixels.format() == VIPS_FORMAT_USHORT && options.format == MagickFormat::PSD;
    if ((pixels.format() != VIPS_FORMAT_UCHAR && !deep) || (bands != 3 && bands != 4))
        return fail(QStringLiteral("Internal error: %1 expects 8-bit RGB pixels.")
                        .arg(QLatin1String(magickName(options.format))));
    const size_t sample = deep ? 2 : 1;
    try {
        size_t size = 0;
        // The vips pipeline runs here; its buffer is freed by g_free.
        std::unique_ptr<void, decltype(&g_free)> data(pixels.write_to_memory(&size), &g_free);
        if (!data || size != size_t(pixels.width()) * size_t(pixels.height()) * size_t(bands) * sample)
            return fail(QStringLiteral("The image pixels could not be computed."));

        Magick::Image image(size_t(pixels.width()), size_t(pixels.height()), bands == 4 ? "RGBA" : "RGB",
                            deep ? Magick::ShortPixel : Magick::CharPixel, data.get());
        data.reset();
        image.quiet(true);
        image.magick(magickName(options.format));
        image.depth(deep ? 16 : 8);
        // A true-colour type stops the savers from choosing a palette for images with few colours.
        image.type(bands == 4 ? Magick::TrueColorMatteType : Magick::TrueColorType);
        // Rows come top first. Without saying so the TGA saver writes them in that order but marks
        // the file bottom-up, so every reader shows the picture upside down.
        image.orientation(Magick::TopLeftOrientation);
        image.resolutionUnits(Magick::PixelsPerInchResolution);
        image.density(Magick::Geometry(size_t(std::lround(options.dpiX)), size_t(std::lround(options.dpiY))));
        // Geometry holds whole numbers: put the exact density on the image the savers read.
        image.image()->x_resolution = options.dpiX;
        image.image()->y_resolution = options.dpiY;
        if (options.format == MagickFormat::PSD) image.compressType(Magick::RLECompression);
        // A profile no reader can use would make the whole file unreadable to some: leave it out.
        if (!options.icc.isEmpty() && options.format != MagickFormat::TGA && iccIsUsable(options.icc))
            image.profile("ICC", Magick::Blob(options.icc.constData(), size_t(options.icc.size())));

        Magick::Blob blob;
        image.write(&blob);
        if (blob.length() == 0) return fail(QStringLiteral("ImageMagick wrote no data."));
        return QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length()));
    } catch (const vips::VError& e) {
        return fail(QString::fromUtf8(e.what()).trimmed());
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()).trimmed());
    }
}

} // namespace imaging::detail
