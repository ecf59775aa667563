/*
 * Applies tone and colour changes to the chain's images. An outputImage first hands back its input
 * when the parameters are neutral, then does its work inside guarded, which turns vips errors into
 * a null image. Changes that depend on one value alone become lookup tables through applyCurve,
 * while hue and saturation are 3x3 matrices over the bands. Highlight/shadow and vibrance need
 * several bands or neighbours, so they compute in float and return to the input's format at the
 * end.
 */
#include "imaging/ci/CIColorAdjust.h"

#include "imaging/ci/CIKernel.h"

#include <cmath>

using vips::VImage;
using namespace imaging::ci_detail;

namespace imaging {

namespace {

double toLinear(double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// Clamping first stops tones that a gain pushes past white at 1.
double toEncoded(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

} // namespace

CIImage CIColorControls::outputImage() const {
    // This test comes before guarded, so a null input at neutral settings keeps its own error
    // message.
    if (inputSaturation == 1 && inputBrightness == 0 && inputContrast == 1) return inputImage;
    return guarded("CIColorControls", inputImage, [this](const CIImage& in) {
        const double b = inputBrightness, c = inputContrast, s = inputSaturation;
        // Brightness then contrast, on 0..1 values: ((v + b) - 0.5) * c + 0.5.
        auto tone = [b, c](double v) { return (v + b - 0.5) * c + 0.5; };
        const CIImage base = in.pixels().interpretation() == VIPS_INTERPRETATION_CMYK ? asRgb(in) : in;
        VImage p = base.pixels();
        // Contrast also scales the added brightness: v = 0.5, b = 0.1, c = 1.2 gives 0.62. The
        // result is clipped to the pixel range before saturation is applied.
        if (b != 0 || c != 1) p = applyCurve(p, tone);
        if (s != 1 && !isGrey(p)) p = recombRgb(p, saturationMatrix(s)); // grey has no saturation
        return base.withPixels(p);
    });
}

CIImage CIExposureAdjust::outputImage() const {
    if (inputEV == 0) return inputImage;
    return guarded("CIExposureAdjust", inputImage, [this](const CIImage& in) {
        // One stop on an encoded 0.5: linear 0.214 doubles to 0.428, which encodes to about 0.69.
        const double gain = std::pow(2.0, inputEV);
        return in.withPixels(
            applyCurve(in.pixels(), [gain](double v) { return toEncoded(toLinear(v) * gain); }));
    });
}

CIImage CIGammaAdjust::outputImage() const {
    if (inputPower == 1) return inputImage;
    return guarded("CIGammaAdjust", inputImage, [this](const CIImage& in) {
        // Negative powers are held at 0, where pow gives 1 for every tone and the image turns
        // white.
        const double p = std::max(0.0, inputPower);
        return in.withPixels(
            applyCurve(in.pixels(), [p](double v) { return toEncoded(std::pow(toLinear(v), p)); }));
    });
}

CIImage CIHueAdjust::outputImage() const {
    if (inputAngle == 0) return inputImage;
    return guarded("CIHueAdjust", inputImage, [this](const CIImage& in) {
        // This must come before asRgb, which would needlessly turn one grey band into three.
        if (isGrey(in.pixels())) return in; // a hue turn leaves grey alone
        CIImage rgb = asRgb(in);
        const double co = std::cos(inputAngle), si = std::sin(inputAngle);
        // Rotation about the grey axis with luma weights, rows summing to 1 (keeps grey).
        const Matrix3 m{0.213 + co * 0.787 - si * 0.213, 0.715 - co * 0.715 - si * 0.715,
                        0.072 - co * 0.072 + si * 0.928, 0.213 - co * 0.213 + si * 0.143,
                        0.715 + co * 0.285 + si * 0.140, 0.072 - co * 0.072 - si * 0.283,
                        0.213 - co * 0.213 - si * 0.787, 0.715 - co * 0.715 + si * 0.715,
                        0.072 + co * 0.928 + si * 0.072};
        return rgb.withPixels(recombRgb(rgb.pixels(), m));
    });
}

CIImage CIHighlightShadowAdjust::outputImage() const {
    if (inputShadowAmount == 0 && inputHighlightAmount == 1) return inputImage;
    return guarded("CIHighlightShadowAdjust", inputImage, [this](const CIImage& in0) {
        const CIImage in = in0.pixels().interpretation() == VIPS_INTERPRETATION_CMYK ? asRgb(in0) : in0;
        Split s = split(in.pixels());
        VImage colour = s.colour.cast(VIPS_FORMAT_FLOAT);
        const double full = fullOf(s.colour);
        // l is the local brightness in 0..1. Only this mask is blurred, not the colours, so fine
        // detail survives; radius 0 leaves the mask sharp.
        VImage l = blurFloat(lumaFloat(colour), inputRadius) / full;
        // Shadow lift strongest at black, highlight hold-back strongest at white; both curves
        // stay monotonic for amounts in -1..1 and 0..1, so no tone is inverted.
        const double k = 0.35;
        VImage inv = 1.0 - l;
        // With l = 0.25 and shadow amount 1, 0.75 squared times 0.35 lifts l by 0.197, about 50
        // levels at 8 bits.
        VImage l1 = l + inv * inv * (inputShadowAmount * k);
        VImage l2 = l1 - l1 * l1 * ((1 - inputHighlightAmount) * k);
        // The same shift is added to each colour band, so the differences between bands hold until
        // a value clips.
        VImage shift = (l2 - l) * full;
        VImage out = toFormatOf(colour + shift, s.colour)
                         .copy(VImage::option()->set("interpretation", s.colour.interpretation()));
        return in.withPixels(join(out, s.alpha));
    });
}

CIImage CIVibrance::outputImage() const {
    if (inputAmount == 0) return inputImage;
    return guarded("CIVibrance", inputImage, [this](const CIImage& in0) {
        if (isGrey(in0.pixels())) return in0;
        const CIImage in = asRgb(in0);
        Split s = split(in.pixels());
        VImage c = s.colour.cast(VIPS_FORMAT_FLOAT);
        std::vector<VImage> bands{c[0], c[1], c[2]};
        // Of three ranked bands, index 2 is the largest value and index 0 the smallest.
        VImage mx = VImage::bandrank(bands, VImage::option()->set("index", 2));
        VImage mn = VImage::bandrank(bands, VImage::option()->set("index", 0));
        VImage sat = (mx - mn) / fullOf(s.colour);
        VImage lum = lumaFloat(c);
        // At amount 0.5, (200, 100, 100) has sat 0.39 and scale 1.30, while pure red has sat 1 and
        // scale 1, so it stays as it is.
        VImage scale = (1.0 - sat) * inputAmount + 1.0;
        // The one-band lum is spread over the three bands of c by vips arithmetic.
        VImage out = toFormatOf(lum + (c - lum) * scale, s.colour);
        return in.withPixels(join(out, s.alpha));
    });
}

} // namespace imaging
