#pragma once
// Transparency removal: blends the image over opaque white by its alpha and drops the alpha band.
// An image without alpha comes back as it is. Any thread; nullopt with *error set on failure.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging {

std::optional<vips::VImage> flattenOntoWhite(const vips::VImage& in, QString* error = nullptr);

} // namespace imaging
