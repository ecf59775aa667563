#pragma once
// Every filter's parameters with the default a new filter holds: Core Image's documented
// defaults. A chain step relies on them for each parameter it does not set. Where the default
// is not the filter's identity (exposure 0.5 EV, gamma power 0.75, unsharp intensity 0.5...)
// the step that uses the filter sets the parameter itself.

#include <limits>

namespace imaging::ci_defaults {

namespace ColorControls {
inline constexpr double inputSaturation = 1.0;
inline constexpr double inputBrightness = 0.0;
inline constexpr double inputContrast = 1.0;
} // namespace ColorControls

namespace ExposureAdjust {
inline constexpr double inputEV = 0.5; // identity 0
}

namespace GammaAdjust {
inline constexpr double inputPower = 0.75; // identity 1
}

namespace HueAdjust {
inline constexpr double inputAngle = 0.0; // radians
}

namespace HighlightShadowAdjust {
inline constexpr double inputRadius = 0.0;
inline constexpr double inputShadowAmount = 0.0;
inline constexpr double inputHighlightAmount = 1.0;
} // namespace HighlightShadowAdjust

namespace Vibrance {
inline constexpr double inputAmount = 0.0;
}

namespace UnsharpMask {
inline constexpr double inputRadius = 2.5;
inline constexpr double inputIntensity = 0.5;
} // namespace UnsharpMask

namespace SharpenLuminance {
inline constexpr double inputSharpness = 0.4;
inline constexpr double inputRadius = 1.69;
} // namespace SharpenLuminance

namespace NoiseReduction {
inline constexpr double inputNoiseLevel = 0.02;
inline constexpr double inputSharpness = 0.4;
} // namespace NoiseReduction

namespace ColorPosterize {
inline constexpr double inputLevels = 6.0;
}

namespace SepiaTone {
inline constexpr double inputIntensity = 1.0;
}

namespace Edges {
inline constexpr double inputIntensity = 1.0;
}

namespace LineOverlay {
inline constexpr double inputNRNoiseLevel = 0.07;
inline constexpr double inputNRSharpness = 0.71;
inline constexpr double inputEdgeIntensity = 1.0;
inline constexpr double inputThreshold = 0.1;
inline constexpr double inputContrast = 50.0;
} // namespace LineOverlay

// CIComicEffect, CIColorInvert and the eight CIPhotoEffect filters have no parameters.

namespace Crop {
// Core Image's default rectangle is infinite: a crop with it keeps everything.
inline constexpr double inputRectangleX = -std::numeric_limits<double>::max() / 2;
inline constexpr double inputRectangleY = -std::numeric_limits<double>::max() / 2;
inline constexpr double inputRectangleW = std::numeric_limits<double>::max();
inline constexpr double inputRectangleH = std::numeric_limits<double>::max();
} // namespace Crop

// CIAffineTransform's inputTransform defaults to the identity.

namespace LanczosScaleTransform {
inline constexpr double inputScale = 1.0;
inline constexpr double inputAspectRatio = 1.0;
} // namespace LanczosScaleTransform

} // namespace imaging::ci_defaults
