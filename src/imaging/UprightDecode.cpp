/*
 * Decodes pictures and turns them upright by their Orientation. loadUpright() opens the file and
 * leaves the pixels to decodeUpright(), which requests a full or reduced frame in stored sides,
 * then turns it. Failures come back as empty results, with the reason passed on through *error.
 * screenImage() is a separate last step for display.
 */
#include "imaging/UprightDecode.h"

#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"
#include "imaging/ops/QtBridge.h"
#include "imaging/ops/RenderRGB.h"
#include "imaging/ops/Turn.h"

namespace imaging {

int orientationOf(const platform::DictionaryRef& props) {
    if (!props) return 1;
    bool ok = false;
    const int o = props->lookup(Key::Orientation, 1).toInt(&ok);
    // Text that is not a number, 0 or 9 all count as upright.
    return ok && o >= 1 && o <= 8 ? o : 1;
}

bool orientationSwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

QSize uprightPixelSize(const platform::DictionaryRef& props) {
    if (!props) return {};
    const int w = props->lookup(Key::PixelWidth).toInt(), h = props->lookup(Key::PixelHeight).toInt();
    if (w < 1 || h < 1) return {};
    // A stored 4000 x 3000 with Orientation 6 gives 3000 x 4000.
    return orientationSwapsSides(orientationOf(props)) ? QSize(h, w) : QSize(w, h);
}

std::optional<Image> decodeUpright(const ImageSource& src, int index, QSize atLeast, QString* error,
                                   bool* streamed) {
    // Cleared first, so a full decode or a turned picture reports false.
    if (streamed) *streamed = false;
    const int orientation = orientationOf(src.propertiesAtIndex(index));
    // The decoder reduces the stored frame: ask for the sides as they are stored.
    if (atLeast.isValid() && orientationSwapsSides(orientation)) atLeast.transpose();
    // With Orientation 6, a request for 800 x 600 arrives here as 600 x 800.
    std::optional<Image> decoded =
        atLeast.isValid() ? src.createReducedImageAtIndex(index, atLeast.width(), atLeast.height(), error,
                                                          orientation == 1 ? streamed : nullptr)
                          : src.createImageAtIndex(index, error);
    if (!decoded || orientation == 1) return decoded;
    auto upright = applyOrientation(decoded->pixels(), orientation, error);
    if (!upright) return std::nullopt;
    const Image turned = decoded->withPixels(*upright);
    // The source size carried by the image is still in stored sides after a quarter turn;
    // loadUpright() relies on it being swapped.
    return orientationSwapsSides(orientation) ? withTransposedSourceSize(turned) : turned;
}

std::optional<UprightPicture> loadUpright(const QString& path, QSize atLeast, QString* error) {
    ImageSource src(path);
    if (!src.isValid()) {
        if (error) *error = src.error();
        return std::nullopt;
    }
    UprightPicture out;
    out.properties = src.propertiesAtIndex(0);
    out.orientation = orientationOf(out.properties);
    auto image = decodeUpright(src, 0, atLeast, error);
    if (!image) return std::nullopt;
    out.image = *image;
    out.size = sourcePixelSize(out.image);
    return out;
}

QImage screenImage(const Image& image, QString* error) {
    // Converted to sRGB before the bridge to QImage, so profile colours are not shown as raw
    // numbers.
    auto rgb = renderToRGB(image, ColorSpace::sRGB(), error);
    if (!rgb) return {};
    return qImageFromVips(rgb->pixels(), error);
}

} // namespace imaging
