#include "imaging/ci/CIPhotoEffects.h"

#include "imaging/ci/CIKernel.h"

#include <algorithm>
#include <cmath>

using vips::VImage;
using namespace imaging::ci_detail;

namespace imaging {

namespace {

using Curve = std::function<double(double)>;

struct Look {
    double saturation = 1; // 0 makes the look grey
    Curve r, g, b;         // tone curves on 0..1; one curve for all bands when g and b are empty
};

// Contrast around mid-grey, as an S curve that stays inside 0..1 (a smoothstep blend).
Curve sCurve(double amount) {
    return [amount](double v) {
        const double s = v * v * (3 - 2 * v);
        return std::clamp(v + (s - v) * amount, 0.0, 1.0);
    };
}

Curve lifted(double black, double white, Curve inner = {}) {
    return [=](double v) { return black + (white - black) * (inner ? inner(v) : v); };
}

CIImage applyLook(const char* name, const CIImage& input, const Look& look) {
    return guarded(name, input, [&look](const CIImage& in0) {
        const bool grey = look.saturation == 0;
        // A grey look on a grey image stays one band; colour looks need three.
        const CIImage in = grey && isGrey(in0.pixels()) ? in0 : asRgb(in0);
        VImage p = in.pixels();
        if (!isGrey(p) && look.saturation != 1) p = recombRgb(p, saturationMatrix(look.saturation));
        if (grey && !isGrey(p)) {
            // Three equal bands after the luma matrix: keep them exactly equal through one curve.
            p = applyCurve(p, look.r);
        } else if (!look.g || isGrey(p)) {
            p = applyCurve(p, look.r);
        } else {
            p = applyCurves(p, {look.r, look.g, look.b});
        }
        return in.withPixels(p);
    });
}

} // namespace

CIImage CIPhotoEffectInstant::outputImage() const {
    // A print of an instant camera: warm, slightly faded, blacks lifted most in blue.
    static const Look look{0.85, lifted(0.07, 1.0, sCurve(0.1)), lifted(0.05, 0.96), lifted(0.10, 0.86)};
    return applyLook("CIPhotoEffectInstant", inputImage, look);
}

CIImage CIPhotoEffectFade::outputImage() const {
    // Washed out: low saturation, blacks lifted and whites lowered.
    static const Look look{0.6, lifted(0.14, 0.93), lifted(0.12, 0.92), lifted(0.12, 0.90)};
    return applyLook("CIPhotoEffectFade", inputImage, look);
}

CIImage CIPhotoEffectChrome::outputImage() const {
    // Slide film: vivid colour and a firmer contrast.
    static const Look look{1.35, sCurve(0.35), {}, {}};
    return applyLook("CIPhotoEffectChrome", inputImage, look);
}

CIImage CIPhotoEffectMono::outputImage() const {
    // Plain black-and-white film.
    static const Look look{0.0, [](double v) { return v; }, {}, {}};
    return applyLook("CIPhotoEffectMono", inputImage, look);
}

CIImage CIPhotoEffectNoir::outputImage() const {
    // Black-and-white with hard contrast: deep blacks, bright whites.
    static const Look look{0.0,
                           [](double v) {
                               const Curve s = sCurve(1.0);
                               return s(s(v));
                           },
                           {},
                           {}};
    return applyLook("CIPhotoEffectNoir", inputImage, look);
}

CIImage CIPhotoEffectProcess::outputImage() const {
    // Cross-processed: cool shadows, a green-cyan cast, a little contrast.
    static const Look look{0.9, lifted(0.0, 0.92, sCurve(0.2)), lifted(0.04, 0.98, sCurve(0.2)),
                           lifted(0.12, 0.96, sCurve(0.1))};
    return applyLook("CIPhotoEffectProcess", inputImage, look);
}

CIImage CIPhotoEffectTonal::outputImage() const {
    // Black-and-white with a soft, open tonal range.
    static const Look look{0.0, lifted(0.05, 0.97), {}, {}};
    return applyLook("CIPhotoEffectTonal", inputImage, look);
}

CIImage CIPhotoEffectTransfer::outputImage() const {
    // An old transfer print: warm highlights, muted blue, gentle contrast.
    static const Look look{1.0, lifted(0.04, 1.0, [](double v) { return std::pow(v, 0.9); }),
                           lifted(0.02, 0.97), lifted(0.0, 0.85)};
    return applyLook("CIPhotoEffectTransfer", inputImage, look);
}

} // namespace imaging
