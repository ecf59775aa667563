#include "imaging/ops/Flatten.h"

#include "imaging/Image.h"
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
            const std::vector<double> white(in.bands() - 1, 255.0);
            return in.flatten(vips::VImage::option()->set("background", white)).cast(in.format());
        },
        error);
}

} // namespace imaging
