#include "imaging/Image.h"

#include <mutex>

namespace imaging {

void ensureVips() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("vantrell")) vips_error_exit("cannot start vips");
        // The engine and the tests run many small images one after another: keep vips' operation
        // cache small so memory follows the batch, not its history.
        vips_cache_set_max(100);
    });
}

} // namespace imaging
