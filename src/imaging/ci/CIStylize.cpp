#include "imaging/ci/CIStylize.h"

#include "imaging/ci/CIKernel.h"
#include "imaging/ci/CISharpen.h"

#include <algorithm>
#include <cmath>

using vips::VImage;
using namespace imaging::ci_detail;

namespace imaging {

namespace {

VImage clip01(const VImage& v) {
    VImage lo = (v < 0.0).ifthenelse(0.0, v);
    return (lo > 1.0).ifthenelse(1.0, lo);
}

} // namespace

CIImage CIColorPosterize::outputImage() const {
    if (std::isfinite(inputLevels) && std::round(inputLevels) >= 256) return inputImage;
    return guarded("CIColorPosterize", inputImage, [this](const CIImage& in) {
        if (!std::isfinite(inputLevels)) throw vips::VError("the number of levels is not a number");
        const double n = std::clamp(std::round(inputLevels), 2.0, 255.0);
        // n steps spread from black to white: floor(v * n) picks the step, n - 1 of them above
        // the first, so white (v = 1) falls into the last step instead of an extra one.
        return in.withPixels(
            applyCurve(in.pixels(), [n](double v) { return std::min(std::floor(v * n), n - 1) / (n - 1); }));
    });
}

CIImage CISepiaTone::outputImage() const {
    if (inputIntensity == 0) return inputImage;
    return guarded("CISepiaTone", inputImage, [this](const CIImage& in0) {
        const CIImage in = asRgb(in0);
        const double i = inputIntensity, k = 1 - i;
        const Matrix3 m{k + i * 0.393, i * 0.769, i * 0.189, i * 0.349,    k + i * 0.686,
                        i * 0.168,     i * 0.272, i * 0.534, k + i * 0.131};
        return in.withPixels(recombRgb(in.pixels(), m));
    });
}

CIImage CIEdges::outputImage() const {
    if (inputIntensity == 0) return inputImage;
    return guarded("CIEdges", inputImage, [this](const CIImage& in) {
        // Sobel answers 4 x the step across an edge: scaled so that a full black-to-white edge is
        // white at intensity 1 and flat or gently shaded areas stay dark, as Core Image shows them.
        const double k = inputIntensity / 4.0;
        return in.withPixels(
            neighbourhood(in.pixels(), [k](const VImage& v) { return gradientMagnitude(v) * k; }));
    });
}

CIImage CILineOverlay::outputImage() const {
    return guarded("CILineOverlay", inputImage, [this](const CIImage& in) {
        Split s = split(in.pixels());
        CINoiseReduction nr;
        const double full = fullOf(s.colour);
        nr.inputImage = CIImage(toFormatOf(lumaFloat(s.colour.cast(VIPS_FORMAT_FLOAT)), s.colour));
        nr.inputNoiseLevel = inputNRNoiseLevel;
        nr.inputSharpness = inputNRSharpness;
        CIImage smooth = nr.outputImage();
        if (smooth.isNull()) throw vips::VError(smooth.error().toStdString());
        // Sobel answers 4 to a full black-to-white step: scale that to 1 so the threshold is a
        // fraction of full contrast.
        VImage edge = gradientMagnitude(smooth.pixels()) * (inputEdgeIntensity / (4 * full));
        VImage line = clip01((edge - inputThreshold) * inputContrast);
        VImage alpha = line * full;
        if (s.alpha.get_image() != nullptr) alpha = alpha * s.alpha / full;
        VImage black = VImage::black(in.width(), in.height(), VImage::option()->set("bands", 3));
        VImage out = toFormatOf(black.bandjoin(alpha), s.colour);
        return in.withPixels(out, isGrey(in.pixels()) ? ColorSpace() : in.colorSpace());
    });
}

CIImage CIComicEffect::outputImage() const {
    return guarded("CIComicEffect", inputImage, [](const CIImage& in0) {
        const CIImage in = asRgb(in0);
        Split s = split(in.pixels());
        const double full = fullOf(s.colour);
        VImage c = s.colour.cast(VIPS_FORMAT_FLOAT) / full;
        // A dot screen with a period of 6 pixels (vips' cos takes degrees): a channel above the
        // screen's value prints, with a short ramp so the dots are not jagged.
        VImage xy = VImage::xyz(in.width(), in.height()).cast(VIPS_FORMAT_FLOAT);
        const double period = 6.0;
        VImage cx = (xy[0] * (360.0 / period)).math(VIPS_OPERATION_MATH_COS);
        VImage cy = (xy[1] * (360.0 / period)).math(VIPS_OPERATION_MATH_COS);
        VImage screen = (cx + cy) * 0.25 + 0.5;
        VImage dots = clip01((c - screen) * 3.0 + 0.5);
        // Half dots, half the flat colour: the picture stays readable under the screen.
        VImage halftone = (dots + c) * 0.5;
        // Outlines: strong luma edges (a third of a full step or more) drawn in black.
        VImage edge = gradientMagnitude(blurFloat(lumaFloat(c * 255.0), 0.7)) / (4 * 255.0);
        VImage ink = 1.0 - clip01((edge - 0.3) * 5.0);
        VImage out = toFormatOf(halftone * ink * full, s.colour);
        return in.withPixels(join(out, s.alpha));
    });
}

CIImage CIColorInvert::outputImage() const {
    return guarded("CIColorInvert", inputImage, [](const CIImage& in) {
        return in.withPixels(applyCurve(in.pixels(), [](double v) { return 1.0 - v; }));
    });
}

} // namespace imaging
