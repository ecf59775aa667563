#pragma once
// Effect filters, used like their Core Image namesakes (see CIColorAdjust.h for the shared
// contract: outputImage never throws, neutral parameters return inputImage, alpha is kept;
// CILineOverlay makes its own alpha, multiplied by the input's).

#include "imaging/ci/CIFilterDefaults.h"
#include "imaging/ci/CIImage.h"

namespace imaging {

// inputLevels evenly spaced values per colour band, black and white included. Levels are
// taken as a whole number in 2..256; 256 and above change nothing.
class CIColorPosterize {
public:
    CIImage inputImage;
    double inputLevels = ci_defaults::ColorPosterize::inputLevels;
    CIImage outputImage() const;
};

// The classic sepia matrix mixed with the input by inputIntensity (0..1). Grey becomes RGB.
class CISepiaTone {
public:
    CIImage inputImage;
    double inputIntensity = ci_defaults::SepiaTone::inputIntensity;
    CIImage outputImage() const;
};

// Gradient magnitude per colour band times inputIntensity: edges light on black.
class CIEdges {
public:
    CIImage inputImage;
    double inputIntensity = ci_defaults::Edges::inputIntensity;
    CIImage outputImage() const;
};

// A pencil sketch: noise-reduced luma, edges times inputEdgeIntensity, cut at inputThreshold,
// steepened by inputContrast; black lines whose alpha is the line strength (RGBA out).
class CILineOverlay {
public:
    CIImage inputImage;
    double inputNRNoiseLevel = ci_defaults::LineOverlay::inputNRNoiseLevel;
    double inputNRSharpness = ci_defaults::LineOverlay::inputNRSharpness;
    double inputEdgeIntensity = ci_defaults::LineOverlay::inputEdgeIntensity;
    double inputThreshold = ci_defaults::LineOverlay::inputThreshold;
    double inputContrast = ci_defaults::LineOverlay::inputContrast;
    CIImage outputImage() const;
};

// A comic-book look: a colour halftone screen with black outlines.
class CIComicEffect {
public:
    CIImage inputImage;
    CIImage outputImage() const;
};

// 255 - v on every colour band; alpha unchanged.
class CIColorInvert {
public:
    CIImage inputImage;
    CIImage outputImage() const;
};

} // namespace imaging
