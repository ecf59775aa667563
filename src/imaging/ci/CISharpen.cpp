#include "imaging/ci/CISharpen.h"

#include "imaging/ci/CIKernel.h"

#include <algorithm>

using vips::VImage;
using namespace imaging::ci_detail;

namespace imaging {

CIImage CIUnsharpMask::outputImage() const {
    if (inputIntensity == 0 || inputRadius <= 0) return inputImage;
    return guarded("CIUnsharpMask", inputImage, [this](const CIImage& in) {
        const double k = inputIntensity, r = inputRadius;
        return in.withPixels(
            neighbourhood(in.pixels(), [k, r](const VImage& v) { return v + (v - blurFloat(v, r)) * k; }));
    });
}

CIImage CISharpenLuminance::outputImage() const {
    if (inputSharpness == 0 || inputRadius <= 0) return inputImage;
    return guarded("CISharpenLuminance", inputImage, [this](const CIImage& in) {
        const double k = inputSharpness, r = inputRadius;
        return in.withPixels(neighbourhood(in.pixels(), [k, r](const VImage& v) {
            VImage l = lumaFloat(v);
            return v + (l - blurFloat(l, r)) * k;
        }));
    });
}

CIImage CINoiseReduction::outputImage() const {
    if (inputNoiseLevel <= 0 && inputSharpness == 0) return inputImage;
    return guarded("CINoiseReduction", inputImage, [this](const CIImage& in) {
        const double level = std::max(0.0, inputNoiseLevel) * fullOf(in.pixels()), sharp = inputSharpness;
        // The neighbourhood grows a little with the level, so a high level reads as a blur.
        const double sigma = 1.0 + 2.0 * std::clamp(inputNoiseLevel, 0.0, 1.0);
        return in.withPixels(neighbourhood(in.pixels(), [level, sharp, sigma](const VImage& v) {
            VImage out = v;
            if (level > 0) {
                // Differences to the local mean below the noise level are noise: take the mean
                // there, a soft ramp above it so edges do not get a hard seam.
                VImage smooth = blurFloat(v, sigma);
                VImage diff = (v - smooth).abs();
                VImage keep = (diff - level) / std::max(1.0, level);
                keep = (keep < 0.0).ifthenelse(0.0, keep);
                keep = (keep > 1.0).ifthenelse(1.0, keep);
                out = smooth + (v - smooth) * keep;
            }
            if (sharp != 0) out = out + (out - blurFloat(out, 1.0)) * sharp;
            return out;
        }));
    });
}

} // namespace imaging
