#include "imaging/Image.h"
#include "imaging/Init.h"

#include <mutex>

namespace imaging {

void ensureVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        detail::initImageMagickPolicy();
        detail::initExiv2();
        if (VIPS_INIT("vantrell")) vips_error_exit("cannot start vips");
        // The engine and the tests run many small images one after another: keep vips' operation
        // cache small so memory follows the batch, not its history.
        vips_cache_set_max(100);
    });
}

} // namespace imaging
