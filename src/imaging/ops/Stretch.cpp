#include "imaging/ops/Stretch.h"

#include "imaging/Image.h"
#include "imaging/ops/ColorModel.h"
#include "imaging/ops/OpSupport.h"

namespace imaging {

namespace {

// vips rounds the scaled size itself, which can land one pixel off the asked size: cut the
// surplus or repeat the edge pixels so the result is exactly width x height.
vips::VImage toExactSize(const vips::VImage& img, int width, int height) {
    vips::VImage out = img;
    if (out.width() > width || out.height() > height)
        out = out.extract_area(0, 0, std::min(out.width(), width), std::min(out.height(), height));
    if (out.width() < width || out.height() < height)
        out = out.embed(0, 0, width, height, vips::VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return out;
}

} // namespace

std::optional<vips::VImage> stretch(const vips::VImage& in, int width, int height, QString* error) {
    ensureVips();
    if (!ops::sideInRange(in.width()) || !ops::sideInRange(in.height())) {
        if (error) *error = ops::sizeError(in.width(), in.height());
        return std::nullopt;
    }
    if (!ops::sideInRange(width) || !ops::sideInRange(height)) {
        if (error) *error = ops::sizeError(width, height);
        return std::nullopt;
    }
    return ops::guarded(
        [&] {
            if (width == in.width() && height == in.height()) return in.copy();
            const double hscale = double(width) / in.width();
            const double vscale = double(height) / in.height();
            // Colour is averaged weighted by coverage: without premultiplying, transparent
            // pixels would bleed their (meaningless) colour into the edges.
            const bool alpha = in.has_alpha();
            const VipsBandFormat format = in.format();
            const auto full = [&] { return vips::VImage::option()->set("max_alpha", maxValue(in)); };
            vips::VImage src = alpha ? in.premultiply(full()) : in;
            // Lanczos 3, as vips' own thumbnailer resamples: sharp without aliasing. vips first
            // averages whole blocks while the picture is more than twice the target, then
            // resamples the rest with the kernel.
            vips::VImage out = src.resize(
                hscale, vips::VImage::option()->set("vscale", vscale)->set("kernel", VIPS_KERNEL_LANCZOS3));
            // unpremultiply gives floats; round, since cast alone would truncate.
            if (alpha) out = out.unpremultiply(full()).round(VIPS_OPERATION_ROUND_RINT);
            out = toExactSize(out, width, height);
            if (out.format() != format) out = out.cast(format);
            return out;
        },
        error);
}

} // namespace imaging
