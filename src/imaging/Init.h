#pragma once
// Internal: one-time set-up of the libraries under the imaging layer, run by ensureVips(), and
// the lock around exiv2.

#include <mutex>

namespace imaging::detail {
// Points ImageMagick (used by vips' loaders and our BMP/TGA/PICT/PSD writer) at the project policy
// before any ImageMagick call.
void initImageMagickPolicy();
// exiv2's XMP parser is not thread-safe to initialise: done once here.
void initExiv2();
// exiv2's XMP code keeps process-wide state (the toolkit's namespace tables, exiv2's own
// registry) that its parser, its writer and every XMP key read and change without a lock of
// their own: whatever may parse, write or name XMP holds this one while it does.
std::unique_lock<std::recursive_mutex> lockExiv2();
} // namespace imaging::detail
