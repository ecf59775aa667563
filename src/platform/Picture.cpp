#include "platform/Picture.h"

namespace platform {

namespace {

// QImage's own default is 96 DPI already; set it anyway so drawing and font sizes never depend on
// a platform default.
constexpr int kDotsPerMeter96Dpi = 3780;

QImage makeImage(int width, int height, bool withAlpha) {
    if (!Picture::validSides(width, height)) throw OutOfBoundsException();
    QImage img(width, height, withAlpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (img.isNull()) throw std::bad_alloc();
    img.fill(withAlpha ? Qt::transparent : Qt::white);
    img.setDotsPerMeterX(kDotsPerMeter96Dpi);
    img.setDotsPerMeterY(kDotsPerMeter96Dpi);
    return img;
}

} // namespace

OutOfBoundsException::OutOfBoundsException()
    : std::out_of_range("Width/Height needs to be in the range 1-32767") {}

Picture::Picture(int width, int height) : QImage(makeImage(width, height, true)) {}

Picture::Picture(int width, int height, int depth) : QImage(makeImage(width, height, depth != 32)) {}

} // namespace platform
