/*
 * Blends transparency away through vips' flatten, working at the image's own depth and putting the
 * matching interpretation on the result.
 */
#include "imaging/ops/Flatten.h"

#include "imaging/Image.h"
#include "imaging/ops/ColorModel.h"
#include "imaging/ops/OpSupport.h"

namespace imaging {

std::optional<vips::VImage> flattenOntoWhite(const vips::VImage& in, QString* error) {
    ensureVips();
    if (!ops::sideInRange(in.width()) || !ops::sideInRange(in.height())) {
        if (error) *error = ops::sizeError(in.width(), in.height());
        return std::nullopt;
    }
    return ops::guarded(
        [&] {
            if (!in.has_alpha()) return in.copy();
            std::vector<double> white = whiteFor(in);
            // flatten wants one background value per colour band, so the alpha entry is dropped:
            // 255,255,255,255 for 8-bit RGBA becomes 255,255,255.
            white.pop_back();
            // flatten takes the alpha's full value from the interpretation: say it for 16 bits.
            vips::VImage out =
                in.flatten(vips::VImage::option()->set("background", white)->set("max_alpha", maxValue(in)));
            return withDepthInterpretation(out.round(VIPS_OPERATION_ROUND_RINT).cast(in.format()));
        },
        error);
}

} // namespace imaging
