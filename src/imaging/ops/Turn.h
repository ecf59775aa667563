#pragma once
// Turns and mirrors. Any thread; the input is never changed. nullopt with *error set on failure.
// Directions are those of the settings rows: positive angles and quarter turns go clockwise as
// the picture is seen on screen (origin top left).

#include <QSize>
#include <QString>

#include <vips/vips8>

#include <optional>
#include <vector>

namespace imaging {

// quarters clockwise, taken modulo 4 (negative values turn counterclockwise); exact, no filtering.
std::optional<vips::VImage> quarterTurn(const vips::VImage& in, int quarters, QString* error = nullptr);

// Turns by any angle in degrees, clockwise for positive angles. The frame grows to hold the whole
// turned picture; uncovered areas get `background` (one value per band, 0..255 or 0..65535). Multiples of
// 90 degrees take the exact quarter turn. Bilinear filtering; alpha is filtered premultiplied.
std::optional<vips::VImage> rotateByAngle(const vips::VImage& in, double degrees,
                                          const std::vector<double>& background, QString* error = nullptr);

// The frame rotateByAngle gives a picture of `size` turned by `degrees`, worked out without any
// pixels (a reduced copy's own frame is not its full-size frame scaled). Invalid on failure.
QSize rotatedFrameSize(QSize size, double degrees);

// Left and right swap.
std::optional<vips::VImage> mirrorHorizontal(const vips::VImage& in, QString* error = nullptr);
// Top and bottom swap.
std::optional<vips::VImage> mirrorVertical(const vips::VImage& in, QString* error = nullptr);

// The pixels turned and mirrored upright as the Exif/TIFF orientation 1..8 says they are shown
// (2 mirrored, 3 turned half, 6 to be turned clockwise, ...). Other values leave them as they are.
std::optional<vips::VImage> applyOrientation(const vips::VImage& in, int orientation,
                                             QString* error = nullptr);

} // namespace imaging
