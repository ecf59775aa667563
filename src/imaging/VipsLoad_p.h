#pragma once
// Internal: opening files with vips without its operation cache and without its filename option
// syntax. The cache keys on the file name, so a file rewritten under the same name (an output
// converted again, a fixture made anew) would come back stale; and "name[...]" in a path must
// stay part of the path, never become loader options. Never throws.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging::detail {

// The loader nickname vips picks for the file by its content ("jpegload"...), empty when none.
QString findLoader(const QString& path);

// Opens image page of path with the loader: header now, pixels on demand (random access, failing
// on decoder errors and truncation). std::nullopt with *error set on failure.
std::optional<vips::VImage> openWithLoader(const QString& loader, const QString& path, int page,
                                           QString* error);

// vips' pending error text (cleared), or fallback when there is none.
QString takeVipsError(const QString& fallback);

} // namespace imaging::detail
