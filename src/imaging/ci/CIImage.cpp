/*
 * Builds the chain's images: fromImage places a picture at the origin, or passes a null one to
 * failure, which stores a message without pixels.
 */
#include "imaging/ci/CIImage.h"

namespace imaging {

CIImage::CIImage(vips::VImage pixels, ColorSpace cs, int x, int y)
    : pixels_(std::move(pixels)), cs_(std::move(cs)), x_(x), y_(y) {}

CIImage CIImage::fromImage(const Image& image) {
    if (image.isNull()) return failure(QStringLiteral("There is no image to filter."));
    return CIImage(image.pixels(), image.colorSpace());
}

CIImage CIImage::failure(const QString& message) {
    CIImage img;
    img.error_ = message;
    return img;
}

} // namespace imaging
