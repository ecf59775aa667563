#pragma once
// Colour models and depths of the steps' images. Steps keep an image in the colour space its
// pixels are in: an RGB image stays in its own profile, grey stays grey, CMYK stays CMYK, 8 or
// 16 bits stay so; only a step that needs another model converts, and then through the image's
// own profile, labelling the result with the space it was converted into. Untagged pixels stay
// untagged where no conversion is needed, and count as sRGB where one is.
// Any thread; the input is never changed; nullopt with *error set on failure.

#include "imaging/Image.h"

#include <QString>

#include <optional>
#include <vector>

namespace imaging {

// The largest value of the image's band format: 65535 for 16 bits, else 255.
double maxValue(const vips::VImage& im);
// Opaque white, one value per band: full value for grey and RGB, no ink for CMYK, alpha opaque.
std::vector<double> whiteFor(const vips::VImage& im);
// 16-bit images get the 16-bit interpretation vips expects (RGB16, GREY16), 8-bit ones sRGB or
// B_W; CMYK stays CMYK.
vips::VImage withDepthInterpretation(const vips::VImage& im);

// The image as RGB (+alpha) at its own depth: grey and CMYK are converted through their own
// profile into sRGB and labelled sRGB; untagged grey repeats its band and stays untagged;
// untagged CMYK goes through vips' built-in CMYK profile into sRGB. RGB comes back as it is.
std::optional<Image> asRGB(const Image& in, QString* error = nullptr);

// An RGB (+alpha) image converted from its own profile (untagged counts as sRGB) into the RGB
// profile target, at its own depth; alpha kept. With the same profile, one that renders alike,
// or an empty target, it comes back as it is.
std::optional<Image> convertRGB(const Image& in, const ColorSpace& target, QString* error = nullptr);

// The pixels at another depth (VIPS_FORMAT_UCHAR or VIPS_FORMAT_USHORT), scaled so that the
// full value stays full (x 257 or / 257, rounded).
vips::VImage toDepth(const vips::VImage& im, VipsBandFormat format);

namespace detail {
// A file holding the profile, written once per process (vips reads output profiles from files).
// Throws std::runtime_error when the temporary folder cannot be written.
QString profileFile(const QByteArray& icc);
// True when converting RGB between the two profiles moves no 8-bit value by more than a level.
bool sameRgbRendering(const QByteArray& from, const QByteArray& to);
} // namespace detail

} // namespace imaging
