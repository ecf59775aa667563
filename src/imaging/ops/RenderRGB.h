#pragma once
// Renders an image into an RGB working colour space: pixels are converted from the image's own
// profile to the target profile when it has one that differs (an RGB profile that renders every
// value within one level of the target, another encoding of sRGB say, counts as the same); grey
// becomes RGB, CMYK becomes RGB (through the built-in CMYK profile when the image has none). Alpha is kept.
// The result is 8-bit RGB or RGBA with the sRGB interpretation, tagged with `target`. Any thread. nullopt
// with *error on failure (sides outside 1..32767, a broken profile...).

#include "imaging/Image.h"

#include <QString>

#include <optional>

namespace imaging {

std::optional<Image> renderToRGB(const Image& in, const ColorSpace& target, QString* error = nullptr);

} // namespace imaging
