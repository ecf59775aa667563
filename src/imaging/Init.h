#pragma once
// Internal: one-time set-up of the libraries under the imaging layer, run by ensureVips().

namespace imaging::detail {
// Points ImageMagick (used by vips' loaders and our BMP/TGA/PICT/PSD writer) at the project policy
// before any ImageMagick call.
void initImageMagickPolicy();
// exiv2's XMP parser is not thread-safe to initialise: done once here.
void initExiv2();
} // namespace imaging::detail
