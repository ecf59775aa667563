#pragma once
// The image the filter chain passes along: a vips image (8 bits per band, 1 to 4 bands, alpha
// last when present) plus its extent in filter-chain coordinates, which count y upwards from
// the bottom edge as Core Image does. The pixels are stored top row first as always; only the
// extent's origin follows the bottom-left convention, so a translation moves the origin and
// costs nothing.
// A null CIImage may carry the message of the failure that produced it (a filter whose
// operation could not be built). Immutable and cheap to copy; usable from any thread.

#include "imaging/ColorSpace.h"
#include "imaging/Image.h"

#include <QString>

#include <vips/vips8>

namespace imaging {

// A rectangle in filter-chain coordinates: x, y the bottom-left corner.
struct CIRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool isEmpty() const { return width <= 0 || height <= 0; }
};

class CIImage {
public:
    CIImage() = default;
    // Extent (x, y, pixels.width, pixels.height).
    explicit CIImage(vips::VImage pixels, ColorSpace cs = {}, int x = 0, int y = 0);
    // The engine's way in: the picture steps' image with its colour space, extent at (0, 0).
    static CIImage fromImage(const Image& image);
    // A null image that says why.
    static CIImage failure(const QString& message);

    bool isNull() const { return pixels_.get_image() == nullptr; }
    const QString& error() const { return error_; }

    const vips::VImage& pixels() const { return pixels_; }
    const ColorSpace& colorSpace() const { return cs_; }
    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return isNull() ? 0 : pixels_.width(); }
    int height() const { return isNull() ? 0 : pixels_.height(); }
    CIRect extent() const { return {double(x_), double(y_), double(width()), double(height())}; }
    bool hasAlpha() const { return !isNull() && pixels_.has_alpha(); }

    // The rendered image over the whole extent (the engine's CreateCGImage); null when null.
    Image toImage() const { return isNull() ? Image() : Image(pixels_, cs_); }

    // A new image with other pixels (and the same origin and colour space).
    CIImage withPixels(vips::VImage p) const { return CIImage(std::move(p), cs_, x_, y_); }
    CIImage withPixels(vips::VImage p, ColorSpace cs) const {
        return CIImage(std::move(p), std::move(cs), x_, y_);
    }
    CIImage movedTo(int x, int y) const { return CIImage(pixels_, cs_, x, y); }

    // True when both hold the very same pixels at the same place: a chain that applied no step
    // hands back the image it was given.
    bool isSameAs(const CIImage& o) const {
        return pixels_.get_image() == o.pixels_.get_image() && x_ == o.x_ && y_ == o.y_;
    }

private:
    vips::VImage pixels_;
    ColorSpace cs_;
    int x_ = 0, y_ = 0;
    QString error_;
};

} // namespace imaging
