#pragma once
// Internal: encodes BMP, TGA, PICT and PSD through Magick++ (ImageMagick's own savers keep the
// density and the ICC profile, and write PSD with RLE compression at 8 or 16 bits per channel,
// which vips' magicksave does not). Returns the encoded file in memory; the caller writes it.
// Any thread (ImageMagick is thread-safe once initialised by ensureVips()). Never throws.

#include <QByteArray>
#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging::detail {

enum class MagickFormat { BMP, TGA, PICT, PSD };

struct MagickWriteOptions {
    MagickFormat format = MagickFormat::PSD;
    QByteArray icc;     // embedded when usable (PSD, BMP, PICT; TGA carries none)
    double dpiX = 72.0; // pixels per inch
    double dpiY = 72.0;
};

// pixels: RGB, 3 or 4 bands (the alpha kept); 8-bit, or 16-bit for PSD. std::nullopt with *error on failure.
std::optional<QByteArray> encodeWithMagick(const vips::VImage& pixels, const MagickWriteOptions& options,
                                           QString* error);

} // namespace imaging::detail
