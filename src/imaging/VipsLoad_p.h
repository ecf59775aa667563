#pragma once
// Internal: opening files with vips without its operation cache and without its filename option
// syntax. The cache keys on the file name, so a file rewritten under the same name (an output
// converted again, a fixture made anew) would come back stale; and "name[...]" in a path must
// stay part of the path, never become loader options. Never throws.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging::detail {

// The loader nickname for the file by its content ("jpegload"...), empty when none takes it. In
// the program only the first bytes (head, from readHead) decide, and only for the formats decoded
// here; every other file's loader is looked for by the decoder helper under its limits (vips runs
// every loader's test on the file, and some never return): empty with *error set when the helper
// could not tell.
QString findLoader(const QString& path, const QByteArray& head, QString* error = nullptr);

struct LoadOptions {
    // Pixels read once, top to bottom: the decoder streams into the reader with no full-size
    // buffer of its own. Random access (the default) lets any step read any area.
    bool sequential = false;
    // Reduce by 2, 4 or 8 while decoding (JPEG's DCT scaling); 1 for full size. Other loaders
    // ignore it.
    int shrink = 1;
};

// Opens image page of path with the loader: header now, pixels on demand (failing on decoder
// errors and truncation). std::nullopt with *error set on failure.
std::optional<vips::VImage> openWithLoader(const QString& loader, const QString& path, int page,
                                           QString* error, const LoadOptions& options = {});

// An image of its own made from a copy of pixels in memory, tagged with interpretation.
// Throws vips::VError when vips refuses it.
vips::VImage imageFromMemory(const void* data, size_t size, int width, int height, int bands,
                             VipsBandFormat format, VipsInterpretation interpretation);

// vips' pending error text (cleared), or fallback when there is none.
QString takeVipsError(const QString& fallback);

} // namespace imaging::detail
