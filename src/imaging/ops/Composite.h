#pragma once
// Draws one image over another at a position and an opacity, the way a watermark is drawn:
// the overlay's own transparency is kept and scaled by the opacity; parts outside the base are
// cut off (negative positions included). The result has the base's size and bands: an opaque
// base stays opaque. Any thread; nullopt with *error on failure.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging {

// base, overlay: RGB(A), 8 or 16 bits; the overlay is brought to the base's depth. opacityPercent is clamped to 0..100 (100 opaque, 0 invisible).
std::optional<vips::VImage> compositeOver(const vips::VImage& base, const vips::VImage& overlay, int x, int y,
                                          double opacityPercent, QString* error = nullptr);

} // namespace imaging
