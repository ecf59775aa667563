#pragma once
// The levels effect of the settings window's Histogram page: six ranges (input and output of red,
// green and blue) that the histogram control edits in place, and the four histograms of the
// picture it was made for. The page, the preview and the histogram control share the range
// objects themselves, so a marker drag changes the effect at once.
//
// Making the histograms (createHistograms) reads pixels and may run on any thread, before the
// effect is handed to the GUI thread; after that the effect and its ranges are used on the GUI
// thread only. The engine levels pictures from the app-wide ranges, never through an effect.

#include "imaging/Image.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace imaging {

// One end pair of a levels range, 0..255 each.
struct UInt8Range {
    std::uint8_t Minimum = 0;
    std::uint8_t Maximum = 255;
};

// Pixel counts of one channel per level 0..255.
class ImageChannelHistogram {
public:
    ImageChannelHistogram() = default;
    explicit ImageChannelHistogram(const std::array<std::uint64_t, 256>& counts);
    // The count at a level; 0 outside 0..255.
    std::uint64_t Value(int level) const;
    // The largest of the 256 counts.
    std::uint64_t Maximum() const { return max_; }

private:
    std::array<std::uint64_t, 256> counts_{};
    std::uint64_t max_ = 0;
};

// Receives the effect's progress reports (work done of total).
class IProgressHandler {
public:
    virtual ~IProgressHandler() = default;
    virtual void OnProgress(int done, int total) = 0;
};

class LevelsEffect {
public:
    LevelsEffect(); // all six ranges 0..255, no histograms

    // The effect's own range objects (never null).
    const std::shared_ptr<UInt8Range>& InRangeRed() const { return ranges_[0]; }
    const std::shared_ptr<UInt8Range>& InRangeGreen() const { return ranges_[1]; }
    const std::shared_ptr<UInt8Range>& InRangeBlue() const { return ranges_[2]; }
    const std::shared_ptr<UInt8Range>& OutRangeRed() const { return ranges_[3]; }
    const std::shared_ptr<UInt8Range>& OutRangeGreen() const { return ranges_[4]; }
    const std::shared_ptr<UInt8Range>& OutRangeBlue() const { return ranges_[5]; }

    // Empty until createHistograms succeeded. RGB counts every value of the three channels, as
    // the RGB view levels the three alike.
    const std::shared_ptr<const ImageChannelHistogram>& RGBHistogram() const { return histograms_[0]; }
    const std::shared_ptr<const ImageChannelHistogram>& RedHistogram() const { return histograms_[1]; }
    const std::shared_ptr<const ImageChannelHistogram>& GreenHistogram() const { return histograms_[2]; }
    const std::shared_ptr<const ImageChannelHistogram>& BlueHistogram() const { return histograms_[3]; }

    std::shared_ptr<IProgressHandler> ProgressHandler;

    // Counts the picture's colour values as the levels step sees them: RGB in its own profile,
    // grey and CMYK converted to RGB, 16 bits on the 8-bit scale; alpha is not counted. False with
    // *error when the pixels cannot be read; the histograms are then left as they were.
    bool createHistograms(const Image& picture, QString* error = nullptr);

    // The picture with the six ranges applied (alpha kept); nullopt with *error on failure.
    std::optional<Image> apply(const Image& picture, QString* error = nullptr) const;

private:
    std::array<std::shared_ptr<UInt8Range>, 6> ranges_;
    std::array<std::shared_ptr<const ImageChannelHistogram>, 4> histograms_;
};

} // namespace imaging
