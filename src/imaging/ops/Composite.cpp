#include "imaging/ops/Composite.h"

#include "imaging/Image.h"
#include "imaging/ops/ColorModel.h"
#include "imaging/ops/OpSupport.h"

#include <algorithm>

namespace imaging {

namespace {

// Brings an image to 3 colour bands plus alpha at the given depth.
vips::VImage toRgba(const vips::VImage& in, VipsBandFormat format) {
    vips::VImage colour, alpha;
    ops::splitAlpha(toDepth(in.format() == VIPS_FORMAT_USHORT || in.format() == VIPS_FORMAT_UCHAR
                                ? in
                                : in.cast(VIPS_FORMAT_UCHAR),
                            format),
                    colour, alpha);
    if (colour.bands() == 1)
        colour = vips::VImage::bandjoin({colour, colour, colour});
    else if (colour.bands() > 3)
        colour = colour.extract_band(0, vips::VImage::option()->set("n", 3));
    if (alpha.get_image() == nullptr)
        alpha = vips::VImage::black(in.width(), in.height())
                    .new_from_image(format == VIPS_FORMAT_USHORT ? 65535.0 : 255.0)
                    .cast(format);
    return withDepthInterpretation(colour.bandjoin(alpha));
}

} // namespace

std::optional<vips::VImage> compositeOver(const vips::VImage& base, const vips::VImage& overlay, int x, int y,
                                          double opacityPercent, QString* error) {
    ensureVips();
    for (const vips::VImage* im : {&base, &overlay}) {
        if (!ops::sideInRange(im->width()) || !ops::sideInRange(im->height())) {
            if (error) *error = ops::sizeError(im->width(), im->height());
            return std::nullopt;
        }
    }
    return ops::guarded(
        [&] {
            const double opacity = std::clamp(opacityPercent, 0.0, 100.0) / 100.0;
            const long long right = (long long)x + overlay.width(), bottom = (long long)y + overlay.height();
            // Nothing of the overlay falls on the base, or it is invisible: the base as it is.
            if (opacity <= 0.0 || right <= 0 || bottom <= 0 || x >= base.width() || y >= base.height())
                return base.copy();
            // Cut the overlay to the part over the base first, so composite never sees a
            // position outside the base.
            const int left = std::max(0, x), top = std::max(0, y);
            const int w = int(std::min<long long>(right, base.width()) - left);
            const int h = int(std::min<long long>(bottom, base.height()) - top);
            // The base's depth: a 16-bit picture keeps its 16 bits under the watermark.
            const VipsBandFormat format =
                base.format() == VIPS_FORMAT_USHORT ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
            const VipsInterpretation space =
                format == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
            vips::VImage over = toRgba(overlay, format).extract_area(left - x, top - y, w, h);
            if (opacity < 1.0) {
                vips::VImage colour = over.extract_band(0, vips::VImage::option()->set("n", 3));
                // Kept as float: rounding the scaled alpha first would shift the mix.
                vips::VImage a = over.extract_band(3) * opacity;
                over = colour.cast(VIPS_FORMAT_FLOAT)
                           .bandjoin(a)
                           .copy(vips::VImage::option()->set("interpretation", space));
            }
            vips::VImage canvas = toRgba(base, format);
            vips::VImage out = canvas.composite2(
                over, VIPS_BLEND_MODE_OVER,
                vips::VImage::option()->set("x", left)->set("y", top)->set("compositing_space", space));
            out = out.round(VIPS_OPERATION_ROUND_RINT).cast(format);
            // Keep the base's shape: an opaque base gives an opaque result of the same bands.
            if (!base.has_alpha()) out = out.extract_band(0, vips::VImage::option()->set("n", 3));
            return withDepthInterpretation(out);
        },
        error);
}

} // namespace imaging
