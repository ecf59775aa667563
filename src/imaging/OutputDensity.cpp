/*
 * Turns a property dictionary into one pair of pixels-per-inch values. Sources are tried in a
 * fixed order, and the first with a usable density wins: top-level DPI, then TIFF, JFIF and PNG.
 * Each value passes through positive() and each pair through pair(), so a bad or missing entry
 * falls through to the next source. A null dictionary, or one with no usable entry, gives the 72
 * by 72 default.
 */
#include "imaging/OutputDensity_p.h"
#include "imaging/PropertyKeys.h"

#include <cmath>
#include <optional>

namespace imaging::detail {

namespace {

std::optional<double> positive(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d) || d <= 0.0 || d > 1.0e6) return std::nullopt;
    return d;
}

} // namespace

OutputDensity outputDensity(const platform::Dictionary* props) {
    if (!props) return {};
    // One usable axis serves for both; scale converts to inches, so 118.11 per centimetre times
    // 2.54 gives 300.
    const auto pair = [](std::optional<double> x, std::optional<double> y,
                         double scale) -> std::optional<OutputDensity> {
        if (!x && !y) return std::nullopt;
        return OutputDensity{*(x ? x : y) * scale, *(y ? y : x) * scale};
    };
    if (auto d = pair(positive(props->lookup(Key::DPIWidth)), positive(props->lookup(Key::DPIHeight)), 1.0))
        return *d;
    if (auto tiff = props->child(Key::TIFFDictionary)) {
        const int unit = tiff->lookup(Key::TIFFResolutionUnit, 2).toInt();
        if (unit == 2 || unit == 3) {
            if (auto d = pair(positive(tiff->lookup(Key::TIFFXResolution)),
                              positive(tiff->lookup(Key::TIFFYResolution)), unit == 3 ? 2.54 : 1.0))
                return *d;
        }
    }
    if (auto jfif = props->child(Key::JFIFDictionary)) {
        // Any unit other than 1 or 2 gives no absolute density, so the group is passed over.
        const int unit = jfif->lookup(Key::JFIFDensityUnit, 1).toInt();
        if (unit == 1 || unit == 2) {
            if (auto d = pair(positive(jfif->lookup(Key::JFIFXDensity)),
                              positive(jfif->lookup(Key::JFIFYDensity)), unit == 2 ? 2.54 : 1.0))
                return *d;
        }
    }
    if (auto png = props->child(Key::PNGDictionary)) {
        if (auto d = pair(positive(png->lookup(Key::PNGXPixelsPerMeter)),
                          positive(png->lookup(Key::PNGYPixelsPerMeter)), 0.0254))
            return *d;
    }
    return {};
}

} // namespace imaging::detail
