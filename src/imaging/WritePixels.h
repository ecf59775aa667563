#pragma once
// Internal: pixel preparation shared by the image writers (ImageDestination, PdfDocument).
// Pure functions on vips images; any thread; they throw vips::VError, which the writers catch.

#include "imaging/Image.h"

#include <QByteArray>

namespace imaging::detail {

struct RgbPixels {
    vips::VImage pixels; // 3 (RGB) or 4 (RGBA) bands, 8-bit (16-bit kept where asked)
    QByteArray icc;      // the profile the pixels are in; empty when unknown
};

enum class IccClass { None, Rgb, Gray, Cmyk, Other };
// The colour model an ICC profile is for (None when the data is no profile).
IccClass iccClass(const QByteArray& icc);

// 8 bits per band; other formats are scaled or clamped into 0..255.
vips::VImage toUchar(const vips::VImage& in);
// Grey and CMYK images converted to RGB through their profile (the result is then tagged with
// vips' sRGB profile); RGB images keep their pixels and profile. A profile for another colour
// model than the pixels' is dropped. 8-bit, or the image's own 16 bits with keep16.
RgbPixels toRgb(const Image& image, bool keep16 = false);
// As toRgb, then converted into sRGB when tagged with another profile (for PDF's device RGB and
// the formats that hold no profile).
RgbPixels toSRgb(const Image& image);
// 8 bits per band, or 16 when the image has 16 and keep16 is set.
vips::VImage toWritableDepth(const vips::VImage& in, bool keep16);
// Alpha composited onto white (at the image's depth); images without alpha come back as they are.
vips::VImage flattenOnWhite(const vips::VImage& in);
// A copy with no metadata fields: vips' savers then write only what we set afterwards.
vips::VImage withoutMetadata(const vips::VImage& in);
// True when the profile's description names sRGB (lcms2 reads it).
bool isSRgbProfile(const QByteArray& icc);
// Pixel size within the writable range, 1..32767 a side.
bool isWritableSize(int width, int height);

} // namespace imaging::detail
