/*
 * Changes tones by building a lookup table per colour band and sending the pixels through it, so
 * the arithmetic runs once per possible value instead of once per pixel. applyLevels fills the
 * tables from the given ranges; autoLevel counts the pixels first and derives the tables from the
 * counts. Both end in mapColourBands, which adds the entries that leave alpha alone. applyLevels
 * only sets up the vips pipeline, while autoLevel has to read pixels before it returns.
 */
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

// One channel's levels at any value v of a scale whose full value is `full` (255 or 65535):
// the 8-bit ranges stretched onto that scale, so 16-bit pictures keep their fine steps.
double levelsAt(const ChannelLevels& ch, double v, double full) {
    // k is 1 for 8 bits and 257 for 16, so an inMin of 50 becomes 12850 on the 16-bit scale.
    const double k = full / 255.0;
    const double inMin = clampByte(ch.inMin) * k, inMax = clampByte(ch.inMax) * k;
    const double outMin = clampByte(ch.outMin) * k, outMax = clampByte(ch.outMax) * k;
    double out;
    if (inMin == inMax) {
        // No width to stretch over: a threshold at that level instead of a division by zero.
        out = v <= inMin ? outMin : outMax;
    } else {
        // t is the position within the input range, held to 0..1 so values outside it land on an
        // output end. With input 50..200 and output 0..255, v = 125 gives t = 0.5 and 127.5,
        // rounded to 128. An outMin above outMax makes the ramp fall instead of rise.
        const double t = std::clamp((v - inMin) / (inMax - inMin), 0.0, 1.0);
        out = outMin + t * (outMax - outMin);
    }
    return std::clamp(std::round(out), 0.0, full);
}

// Maps the colour bands through one table per band (index = value); alpha and extra bands
// keep their values. 8-bit images take 256 entries, 16-bit ones 65536.
vips::VImage mapColourBands(const vips::VImage& in, const std::vector<std::vector<double>>& curves) {
    const bool deep = in.format() == VIPS_FORMAT_USHORT;
    // Formats other than 8 and 16 bits are cast to 8, because the table is indexed by pixel value;
    // the cast clips and does not scale, so 300 becomes 255.
    vips::VImage src = deep || in.format() == VIPS_FORMAT_UCHAR ? in : in.cast(VIPS_FORMAT_UCHAR);
    const int bands = src.bands();
    const int colourBands = src.has_alpha() ? bands - 1 : bands;
    const size_t n = deep ? 65536 : 256;
    // The alpha entry is its own index, which makes the lookup leave alpha unchanged.
    const auto entry = [&](size_t v, int b) {
        return b < colourBands ? curves[std::min<size_t>(size_t(b), curves.size() - 1)][v] : double(v);
    };
    vips::VImage table;
    if (deep) {
        // The table is an n x 1 image with its bands interleaved, so value v of band b sits at v *
        // bands + b: with 3 bands, value 10 of band 1 is element 31.
        std::vector<unsigned short> lut(n * size_t(bands));
        for (size_t v = 0; v < n; ++v)
            for (int b = 0; b < bands; ++b)
                lut[v * bands + b] = (unsigned short)entry(v, b);
        table = ops::imageFromMemoryCopy(lut.data(), lut.size() * sizeof(unsigned short), int(n), 1, bands,
                                         VIPS_FORMAT_USHORT);
    } else {
        std::vector<unsigned char> lut(n * size_t(bands));
        for (size_t v = 0; v < n; ++v)
            for (int b = 0; b < bands; ++b)
                lut[v * bands + b] = (unsigned char)entry(v, b);
        table = ops::imageFromMemoryCopy(lut.data(), lut.size(), int(n), 1, bands, VIPS_FORMAT_UCHAR);
    }
    // The table is bare numbers without a colour meaning, so the result is given the source's
    // interpretation explicitly.
    return src.maplut(table).copy(vips::VImage::option()->set("interpretation", src.interpretation()));
}

// Tabulates levelsAt for every value of the depth; n - 1 is both the last index and the full
// value. The length must match the n of mapColourBands, which indexes the curve without a bounds
// check.
std::vector<double> curveOf(const ChannelLevels& ch, bool deep) {
    const size_t n = deep ? 65536 : 256;
    std::vector<double> curve(n);
    for (size_t v = 0; v < n; ++v)
        curve[v] = levelsAt(ch, double(v), double(n - 1));
    return curve;
}

bool checkSides(const vips::VImage& in, QString* error) {
    if (ops::sideInRange(in.width()) && ops::sideInRange(in.height())) return true;
    if (error) *error = ops::sizeError(in.width(), in.height());
    return false;
}

} // namespace

// Uses the same levelsAt as applyLevels at full value 255, so this map equals the table an 8-bit
// image goes through.
std::array<unsigned char, 256> levelsCurve(const ChannelLevels& ch) {
    std::array<unsigned char, 256> curve{};
    for (int v = 0; v < 256; ++v)
        curve[v] = (unsigned char)levelsAt(ch, v, 255.0);
    return curve;
}

std::optional<vips::VImage> applyLevels(const vips::VImage& in, const LevelsSettings& levels,
                                        QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded(
        [&] {
            const bool deep = in.format() == VIPS_FORMAT_USHORT;
            std::vector<std::vector<double>> curves;
            // Curves follow the order of the settings, so a grey image's single band picks up the
            // first one.
            for (const ChannelLevels& ch : levels)
                curves.push_back(curveOf(ch, deep));
            return mapColourBands(in, curves);
        },
        error);
}

std::optional<vips::VImage> autoLevel(const vips::VImage& in, QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded(
        [&] {
            const bool deep = in.format() == VIPS_FORMAT_USHORT;
            vips::VImage src = deep || in.format() == VIPS_FORMAT_UCHAR ? in : in.cast(VIPS_FORMAT_UCHAR);
            const size_t n = deep ? 65536 : 256;
            const int colourBands = src.has_alpha() ? src.bands() - 1 : src.bands();
            // One histogram pass for all bands: hist_find gives an n x 1 image, one band each.
            vips::VImage hist =
                src.extract_band(0, vips::VImage::option()->set("n", colourBands)).hist_find();
            size_t size = 0;
            auto* data = static_cast<const unsigned int*>(hist.write_to_memory(&size));
            // write_to_memory hands over a buffer allocated by GLib; the owner frees it with
            // g_free, also when something below throws.
            std::unique_ptr<void, decltype(&g_free)> own(const_cast<unsigned int*>(data), &g_free);
            // A 16-bit histogram can end at the brightest value present, so the bin count comes
            // from the bytes received and not from n.
            const size_t bins = std::min(n, size / (sizeof(unsigned int) * size_t(colourBands)));
            const double total = double(src.width()) * src.height();
            // For 1000 x 1000 pixels clip is 1000: an end is set at the first level where the
            // running count exceeds that, so a few stray pixels cannot hold the range open.
            const double clip = total * 0.001;
            const double full = double(n - 1);
            std::vector<std::vector<double>> curves;
            for (int b = 0; b < colourBands; ++b) {
                size_t lo = 0, hi = bins - 1;
                double acc = 0;
                for (size_t v = 0; v < bins; ++v) {
                    acc += data[v * colourBands + b];
                    if (acc > clip) {
                        lo = v;
                        break;
                    }
                }
                acc = 0;
                // The same count from the bright end; the test v-- > 0 visits bin 0 and then stops
                // without the unsigned index wrapping into the body.
                for (size_t v = bins; v-- > 0;) {
                    acc += data[v * colourBands + b];
                    if (acc > clip) {
                        hi = v;
                        break;
                    }
                }
                std::vector<double> curve(n);
                // Stretches lo..hi onto 0..full and clamps the ignored outer values: lo = 50 and
                // hi = 200 send 125 to 75 * 255 / 150 = 127.5, rounded to 128. If hi equals lo
                // there is nothing to divide by, and the curve is the identity.
                for (size_t v = 0; v < n; ++v)
                    curve[v] =
                        hi > lo ? std::clamp(std::round((double(v) - lo) * full / double(hi - lo)), 0.0, full)
                                : double(v);
                curves.push_back(std::move(curve));
            }
            return mapColourBands(src, curves);
        },
        error);
}

} // namespace imaging
