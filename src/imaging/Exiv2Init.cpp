#include "imaging/Init.h"

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace imaging::detail {

namespace {
std::mutex xmpLock;
void lockXmp(void*, bool lock) {
    if (lock)
        xmpLock.lock();
    else
        xmpLock.unlock();
}
} // namespace

void initExiv2() {
    // Files are read and written side by side: XMP's namespace registry is shared, and exiv2
    // guards it only with a lock function given here.
    Exiv2::XmpParser::initialize(lockXmp, nullptr);
    // Failures reach us as exceptions and become messages; exiv2's own warnings on stderr about
    // odd but readable files would only be noise in a batch.
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
}

std::unique_lock<std::recursive_mutex> lockExiv2() {
    static std::recursive_mutex m;
    return std::unique_lock<std::recursive_mutex>(m);
}

} // namespace imaging::detail
