#pragma once
// Area-averaging resize to an exact pixel size, with no regard to the aspect ratio.
// Any thread. Returns nullopt with *error set when a side of the input or target is outside
// 1..32767 or vips fails; the input is never changed.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging {

std::optional<vips::VImage> stretch(const vips::VImage& in, int width, int height, QString* error = nullptr);

} // namespace imaging
