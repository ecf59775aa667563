#include "imaging/ops/Levels.h"

#include "imaging/Image.h"
#include "imaging/ops/OpSupport.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace imaging {

namespace {

int clampByte(int v) {
    return std::clamp(v, 0, 255);
}

// Maps the colour bands through one LUT per band; extra bands get the identity.
vips::VImage mapColourBands(const vips::VImage& in,
                            const std::vector<std::array<unsigned char, 256>>& curves) {
    const int bands = in.bands();
    const int colourBands = in.has_alpha() ? bands - 1 : bands;
    std::vector<unsigned char> lut(256 * size_t(bands));
    for (int v = 0; v < 256; ++v)
        for (int b = 0; b < bands; ++b)
            lut[size_t(v) * bands + b] =
                b < colourBands ? curves[std::min<size_t>(b, curves.size() - 1)][v] : (unsigned char)v;
    const vips::VImage table =
        ops::imageFromMemoryCopy(lut.data(), lut.size(), 256, 1, bands, VIPS_FORMAT_UCHAR);
    vips::VImage src = in.format() == VIPS_FORMAT_UCHAR ? in : in.cast(VIPS_FORMAT_UCHAR);
    return src.maplut(table);
}

bool checkSides(const vips::VImage& in, QString* error) {
    if (ops::sideInRange(in.width()) && ops::sideInRange(in.height())) return true;
    if (error) *error = ops::sizeError(in.width(), in.height());
    return false;
}

} // namespace

std::array<unsigned char, 256> levelsCurve(const ChannelLevels& ch) {
    const int inMin = clampByte(ch.inMin), inMax = clampByte(ch.inMax);
    const int outMin = clampByte(ch.outMin), outMax = clampByte(ch.outMax);
    std::array<unsigned char, 256> curve{};
    for (int v = 0; v < 256; ++v) {
        double out;
        if (inMin == inMax) {
            // No width to stretch over: a threshold at that level instead of a division by zero.
            out = v <= inMin ? outMin : outMax;
        } else {
            const double t = std::clamp(double(v - inMin) / double(inMax - inMin), 0.0, 1.0);
            out = outMin + t * (outMax - outMin);
        }
        curve[v] = (unsigned char)clampByte(int(std::lround(out)));
    }
    return curve;
}

std::optional<vips::VImage> applyLevels(const vips::VImage& in, const LevelsSettings& levels,
                                        QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded(
        [&] {
            std::vector<std::array<unsigned char, 256>> curves;
            for (const ChannelLevels& ch : levels)
                curves.push_back(levelsCurve(ch));
            return mapColourBands(in, curves);
        },
        error);
}

std::optional<vips::VImage> autoLevel(const vips::VImage& in, QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded(
        [&] {
            vips::VImage src = in.format() == VIPS_FORMAT_UCHAR ? in : in.cast(VIPS_FORMAT_UCHAR);
            const int colourBands = src.has_alpha() ? src.bands() - 1 : src.bands();
            // One histogram pass for all bands: hist_find gives a 256 x 1 image, one band each.
            vips::VImage hist =
                src.extract_band(0, vips::VImage::option()->set("n", colourBands)).hist_find();
            size_t size = 0;
            auto* data = static_cast<const unsigned int*>(hist.write_to_memory(&size));
            std::unique_ptr<void, decltype(&g_free)> own(const_cast<unsigned int*>(data), &g_free);
            const double total = double(src.width()) * src.height();
            const double clip = total * 0.001;
            std::vector<std::array<unsigned char, 256>> curves;
            for (int b = 0; b < colourBands; ++b) {
                int lo = 0, hi = 255;
                double acc = 0;
                for (int v = 0; v < 256; ++v) {
                    acc += data[size_t(v) * colourBands + b];
                    if (acc > clip) {
                        lo = v;
                        break;
                    }
                }
                acc = 0;
                for (int v = 255; v >= 0; --v) {
                    acc += data[size_t(v) * colourBands + b];
                    if (acc > clip) {
                        hi = v;
                        break;
                    }
                }
                ChannelLevels ch;
                if (hi > lo) {
                    ch.inMin = lo;
                    ch.inMax = hi;
                }
                curves.push_back(levelsCurve(ch));
            }
            return mapColourBands(src, curves);
        },
        error);
}

} // namespace imaging
