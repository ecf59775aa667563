#pragma once
// The pixel image passed between the conversion steps: an immutable vips image (8 or 16 bits per
// band, uchar or ushort with the interpretation for that depth; 1 to 4 bands: grey, grey+alpha,
// RGB, RGBA; CMYK sources are 4 bands with interpretation CMYK) plus the colour space its pixels
// are in (empty: untagged). Steps take one and return a new one.
// Cheap to copy (vips images are reference counted). A vips image may be used from any thread.

#include "imaging/ColorSpace.h"

#include <vips/vips8>

namespace imaging {

class Image {
public:
    Image() = default;
    Image(vips::VImage pixels, ColorSpace cs) : pixels_(std::move(pixels)), cs_(std::move(cs)) {}

    bool isNull() const { return pixels_.get_image() == nullptr; }
    const vips::VImage& pixels() const { return pixels_; }
    const ColorSpace& colorSpace() const { return cs_; }
    int width() const { return pixels_.width(); }
    int height() const { return pixels_.height(); }
    int bands() const { return pixels_.bands(); }
    bool hasAlpha() const { return pixels_.has_alpha(); }

    // A copy tagged with another colour space; the pixels are not converted.
    Image copyWithColorSpace(const ColorSpace& cs) const { return Image(pixels_, cs); }
    Image withPixels(vips::VImage p) const { return Image(std::move(p), cs_); }

private:
    vips::VImage pixels_;
    ColorSpace cs_;
};

// Starts vips once per process (idempotent, thread-safe). Every imaging entry point calls it.
void ensureVips();

} // namespace imaging
