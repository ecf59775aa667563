#pragma once
// Resize to an exact pixel size, with no regard to the aspect ratio: blocks averaged while the
// picture is more than twice the target, then a Lanczos-3 kernel (as vips' thumbnailer does).
// 8 or 16 bits and every colour model stay as they are; alpha is resampled premultiplied.
// Any thread. Returns nullopt with *error set when a side of the input or target is outside
// 1..32767 or vips fails; the input is never changed.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging {

std::optional<vips::VImage> stretch(const vips::VImage& in, int width, int height, QString* error = nullptr);

} // namespace imaging
