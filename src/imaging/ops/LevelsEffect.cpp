/*
 * Connects the editable ranges to the levels operation and counts the channels for display. Both
 * createHistograms and apply bring the picture to RGB first, so the counts describe the same
 * values that the ranges act on. apply reads the shared ranges at the moment it is called, so
 * edits made through the accessors take effect on the next call without any notification. The
 * histograms are a snapshot and stay the same until createHistograms succeeds again.
 */
#include "imaging/ops/LevelsEffect.h"

#include "imaging/ops/ColorModel.h"
#include "imaging/ops/Levels.h"
#include "imaging/ops/OpSupport.h"

#include <algorithm>
#include <memory>

namespace imaging {

// The maximum is found once here, so Maximum() costs nothing per call; counts_ does not change
// afterwards.
ImageChannelHistogram::ImageChannelHistogram(const std::array<std::uint64_t, 256>& counts) : counts_(counts) {
    max_ = *std::max_element(counts_.begin(), counts_.end());
}

std::uint64_t ImageChannelHistogram::Value(int level) const {
    return level >= 0 && level < 256 ? counts_[size_t(level)] : 0;
}

// Each range gets its own object, so editing one leaves the others alone. The pointers are not
// replaced later, which keeps holders of a range connected to this effect.
LevelsEffect::LevelsEffect() {
    for (auto& r : ranges_)
        r = std::make_shared<UInt8Range>();
}

bool LevelsEffect::createHistograms(const Image& picture, QString* error) {
    ensureVips();
    if (picture.isNull()) {
        if (error) *error = QStringLiteral("no picture");
        return false;
    }
    auto rgb = asRGB(picture, error);
    if (!rgb) return false;
    std::array<std::array<std::uint64_t, 256>, 3> counts{};
    const auto hist = ops::guarded(
        [&] {
            vips::VImage colour, alpha;
            ops::splitAlpha(rgb->pixels(), colour, alpha);
            // 16-bit values are scaled down before counting, so 65535 falls in bin 255 and 256
            // bins are enough.
            if (colour.format() != VIPS_FORMAT_UCHAR) colour = toDepth(colour, VIPS_FORMAT_UCHAR);
            colour = colour.extract_band(0, vips::VImage::option()->set("n", std::min(3, colour.bands())));
            // One pass over the pixels: a 256 x 1 image with one band per channel.
            return colour.hist_find().cast(VIPS_FORMAT_UINT);
        },
        error);
    if (!hist) return false;
    // The real result is counts, filled by reference; the histogram is returned only because
    // guarded expects an image from its function.
    const auto read = ops::guarded(
        [&] {
            size_t size = 0;
            auto* data = static_cast<unsigned int*>(hist->write_to_memory(&size));
            std::unique_ptr<void, decltype(&g_free)> own(data, &g_free);
            const int bands = hist->bands();
            const size_t bins = std::min<size_t>(256, size / (sizeof(unsigned int) * size_t(bands)));
            for (size_t v = 0; v < bins; ++v)
                for (int c = 0; c < 3; ++c)
                    counts[size_t(c)][v] = data[v * size_t(bands) + size_t(std::min(c, bands - 1))];
            return *hist;
        },
        error);
    if (!read) return false;
    std::array<std::uint64_t, 256> all{};
    for (size_t v = 0; v < 256; ++v)
        all[v] = counts[0][v] + counts[1][v] + counts[2][v];
    // Replaced together, after everything that reports an error has succeeded, so a failed call
    // cannot leave a mix of old and new histograms.
    histograms_ = {std::make_shared<const ImageChannelHistogram>(all),
                   std::make_shared<const ImageChannelHistogram>(counts[0]),
                   std::make_shared<const ImageChannelHistogram>(counts[1]),
                   std::make_shared<const ImageChannelHistogram>(counts[2])};
    if (ProgressHandler) ProgressHandler->OnProgress(1, 1);
    return true;
}

std::optional<Image> LevelsEffect::apply(const Image& picture, QString* error) const {
    if (picture.isNull()) {
        if (error) *error = QStringLiteral("no picture");
        return std::nullopt;
    }
    // Input ranges sit at 0..2 and output ranges at 3..5 in channel order, so green (c = 1)
    // combines ranges_[1] with ranges_[4].
    const auto channel = [this](int c) {
        return ChannelLevels{ranges_[size_t(c)]->Minimum, ranges_[size_t(c)]->Maximum,
                             ranges_[size_t(c) + 3]->Minimum, ranges_[size_t(c) + 3]->Maximum};
    };
    auto rgb = asRGB(picture, error);
    if (!rgb) return std::nullopt;
    auto out = applyLevels(rgb->pixels(), {channel(0), channel(1), channel(2)}, error);
    if (!out) return std::nullopt;
    if (ProgressHandler) ProgressHandler->OnProgress(1, 1);
    // Built from rgb and not from picture: the levelled pixels are RGB even when the picture was
    // grey or CMYK.
    return rgb->withPixels(*out);
}

} // namespace imaging
