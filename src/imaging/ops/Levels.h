#pragma once
// Levels (per-channel input range onto output range) and automatic levels, on 8- or 16-bit
// grey or RGB (+alpha) images (16-bit pictures take the 0..255 ranges on their own finer scale);
// alpha and any band past the third pass untouched. Any thread; the input is never
// changed; nullopt with *error set on failure.

#include <QString>

#include <vips/vips8>

#include <array>
#include <optional>

namespace imaging {

struct ChannelLevels {
    int inMin = 0, inMax = 255;
    int outMin = 0, outMax = 255;
};

// One entry per colour channel: red, green, blue (a grey image uses the red entry).
using LevelsSettings = std::array<ChannelLevels, 3>;

// The 256-entry map of one channel: values at or below inMin give outMin, at or above inMax give
// outMax, linear between, rounded. Equal input ends make a step at that level. Values outside
// 0..255 are clamped first.
std::array<unsigned char, 256> levelsCurve(const ChannelLevels& ch);

std::optional<vips::VImage> applyLevels(const vips::VImage& in, const LevelsSettings& levels,
                                        QString* error = nullptr);

// Stretches each colour channel so its darkest and brightest values (ignoring the outer 0.1% of
// pixels at each end) become 0 and 255. A channel that already spans the range, or holds a
// single value, is left as it is.
std::optional<vips::VImage> autoLevel(const vips::VImage& in, QString* error = nullptr);

} // namespace imaging
