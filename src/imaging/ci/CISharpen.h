#pragma once
// Sharpening and noise filters, used like their Core Image namesakes (see CIColorAdjust.h for
// the shared contract: outputImage never throws, neutral parameters return inputImage, alpha is
// kept). They look at neighbours, so they work on colour premultiplied by alpha.

#include "imaging/ci/CIFilterDefaults.h"
#include "imaging/ci/CIImage.h"

namespace imaging {

// v + intensity * (v - blur(v, radius)) on every colour band.
class CIUnsharpMask {
public:
    CIImage inputImage;
    double inputRadius = ci_defaults::UnsharpMask::inputRadius;
    double inputIntensity = ci_defaults::UnsharpMask::inputIntensity;
    CIImage outputImage() const;
};

// Sharpens the luma only: the same detail is added to every band, so colours do not fringe.
class CISharpenLuminance {
public:
    CIImage inputImage;
    double inputSharpness = ci_defaults::SharpenLuminance::inputSharpness;
    double inputRadius = ci_defaults::SharpenLuminance::inputRadius;
    CIImage outputImage() const;
};

// Smooths differences smaller than inputNoiseLevel (0..1 of full scale) and keeps larger ones
// (edges), then sharpens by inputSharpness. With sharpness 0 and a high level it is a soft blur.
class CINoiseReduction {
public:
    CIImage inputImage;
    double inputNoiseLevel = ci_defaults::NoiseReduction::inputNoiseLevel;
    double inputSharpness = ci_defaults::NoiseReduction::inputSharpness;
    CIImage outputImage() const;
};

} // namespace imaging
