#pragma once
// Colour and tone filters. Each is used like its Core Image namesake: set inputImage and the
// parameters (defaults from CIFilterDefaults.h), then read outputImage.
// outputImage never throws: a null input or a vips failure gives a null CIImage with a message.
// At a neutral parameter it returns inputImage itself, at no cost. Alpha is kept unchanged.
// Filters may be used from any thread; an instance is not meant to be shared.

#include "imaging/ci/CIFilterDefaults.h"
#include "imaging/ci/CIImage.h"

namespace imaging {

// Brightness (added), contrast (around mid-grey) and saturation (around the luma).
class CIColorControls {
public:
    CIImage inputImage;
    double inputSaturation = ci_defaults::ColorControls::inputSaturation;
    double inputBrightness = ci_defaults::ColorControls::inputBrightness;
    double inputContrast = ci_defaults::ColorControls::inputContrast;
    CIImage outputImage() const;
};

// Exposure in stops: linear light times 2^EV.
class CIExposureAdjust {
public:
    CIImage inputImage;
    double inputEV = ci_defaults::ExposureAdjust::inputEV;
    CIImage outputImage() const;
};

// Linear light raised to inputPower (above 1 darkens the mid-tones).
class CIGammaAdjust {
public:
    CIImage inputImage;
    double inputPower = ci_defaults::GammaAdjust::inputPower;
    CIImage outputImage() const;

    // The one mapping from the "Gamma" slider (0..150, neutral 75) to inputPower, shared by the
    // engine and the live preview so both show the same image.
    static double powerForSlider(int value) { return value / 75.0; }
};

// Turns the hue around the grey axis by inputAngle radians; grey stays grey.
class CIHueAdjust {
public:
    CIImage inputImage;
    double inputAngle = ci_defaults::HueAdjust::inputAngle;
    CIImage outputImage() const;
};

// Lifts the shadows (inputShadowAmount -1..1) and holds back the highlights
// (inputHighlightAmount 0..1, 1 = unchanged), judged on the luma, blurred by inputRadius.
class CIHighlightShadowAdjust {
public:
    CIImage inputImage;
    double inputRadius = ci_defaults::HighlightShadowAdjust::inputRadius;
    double inputShadowAmount = ci_defaults::HighlightShadowAdjust::inputShadowAmount;
    double inputHighlightAmount = ci_defaults::HighlightShadowAdjust::inputHighlightAmount;
    CIImage outputImage() const;
};

// Raises the saturation of the dull colours more than that of the vivid ones.
class CIVibrance {
public:
    CIImage inputImage;
    double inputAmount = ci_defaults::Vibrance::inputAmount;
    CIImage outputImage() const;
};

} // namespace imaging
