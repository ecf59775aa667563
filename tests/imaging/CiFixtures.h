#pragma once
// Small images made by the tests, and pixel checks, for the filter tests.

#include "imaging/Image.h"
#include "imaging/ci/CIImage.h"

#include <QString>

#include <vips/vips8>

namespace citest {

using vips::VImage;

inline VImage tag(const VImage& v, VipsInterpretation i) {
    return v.copy(VImage::option()->set("interpretation", i));
}

// R = x, G = y, B = 50: every pixel names its own place, so a crop shows where it came from.
inline VImage coordinates(int w = 31, int h = 17) {
    imaging::ensureVips();
    VImage xy = VImage::xyz(w, h);
    return tag(xy.bandjoin_const({50}).cast(VIPS_FORMAT_UCHAR), VIPS_INTERPRETATION_sRGB);
}

// A colourful 31 x 17 image with texture: red across, green down, blue against red, plus a
// fixed checker of +-12 so sharpening and noise filters have detail to work on.
inline VImage colourful(int w = 31, int h = 17) {
    imaging::ensureVips();
    VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
    VImage x = xy[0], y = xy[1];
    VImage checker = ((x + y).boolean_const(VIPS_OPERATION_BOOLEAN_AND, {1}) * 24.0) - 12.0;
    VImage r = x * (200.0 / w) + 30.0 + checker;
    VImage g = y * (200.0 / h) + 20.0 - checker;
    VImage b = 220.0 - x * (150.0 / w) + checker;
    return tag(VImage::bandjoin({r, g, b}).cast(VIPS_FORMAT_UCHAR), VIPS_INTERPRETATION_sRGB);
}

// The same with an alpha band that varies from 40 to 250 across the image.
inline VImage withAlpha(const VImage& colour) {
    VImage xy = VImage::xyz(colour.width(), colour.height()).cast(VIPS_FORMAT_FLOAT);
    VImage a = (xy[0] * (210.0 / colour.width()) + 40.0).cast(VIPS_FORMAT_UCHAR);
    return tag(colour.bandjoin(a), colour.interpretation());
}

inline VImage grey(int w = 31, int h = 17, double level = -1) {
    imaging::ensureVips();
    VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
    VImage g = level >= 0 ? xy[0] * 0.0 + level : xy[0] * (255.0 / (w - 1));
    return tag(g.cast(VIPS_FORMAT_UCHAR), VIPS_INTERPRETATION_B_W);
}

// Largest difference between two images of the same shape, over all bands.
inline double maxDiff(const VImage& a, const VImage& b) {
    return (a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT)).abs().max();
}

inline QString describe(const imaging::CIImage& img) {
    if (img.isNull()) return QStringLiteral("null image: ") + img.error();
    return QStringLiteral("%1x%2x%3 at (%4, %5)")
        .arg(img.width())
        .arg(img.height())
        .arg(img.pixels().bands())
        .arg(img.x())
        .arg(img.y());
}

} // namespace citest
