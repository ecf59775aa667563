#include "engine/FilterChain.h"

#include "imaging/ci/CIColorAdjust.h"
#include "imaging/ci/CIGeometry.h"
#include "imaging/ci/CIPhotoEffects.h"
#include "imaging/ci/CISharpen.h"
#include "imaging/ci/CIStylize.h"
#include "platform/Numbers.h"

#include <algorithm>

using namespace imaging;

namespace engine {

using platform::Val;

namespace {

// A double made a 32-bit whole number by dropping its fraction; out-of-range values saturate
// instead of being undefined.
long long whole(double v) { return platform::toInt32(v); }

// Runs one filter on the current image; a filter that fails is left out and reported.
template <class Filter> void apply(CIImage& current, Filter& filter, FileWork& work) {
    filter.inputImage = current;
    CIImage out = filter.outputImage();
    if (out.isNull())
        work.problems << QStringLiteral("filter left out: %1").arg(out.error());
    else
        current = out;
}

template <class Effect> void applyEffect(CIImage& current, FileWork& work) {
    Effect e;
    apply(current, e, work);
}

void photoEffect(CIImage& current, int row, FileWork& work) {
    // The rows of the "Type" popup: 0 Disabled, 1 Instant ... 8 Transfer; each row applies the
    // effect it names.
    switch (row) {
    case 1:
        applyEffect<CIPhotoEffectInstant>(current, work);
        break;
    case 2:
        applyEffect<CIPhotoEffectFade>(current, work);
        break;
    case 3:
        applyEffect<CIPhotoEffectChrome>(current, work);
        break;
    case 4:
        applyEffect<CIPhotoEffectMono>(current, work);
        break;
    case 5:
        applyEffect<CIPhotoEffectNoir>(current, work);
        break;
    case 6:
        applyEffect<CIPhotoEffectProcess>(current, work);
        break;
    case 7:
        applyEffect<CIPhotoEffectTonal>(current, work);
        break;
    case 8:
        applyEffect<CIPhotoEffectTransfer>(current, work);
        break;
    default:
        break;
    }
}

void crop(const EngineSettings& s, FileWork& work, CIImage& current) {
    const int W = current.width(), H = current.height();
    const CropRequest r = cropRequest(s, work, W, H);
    if (!r.applies) return;
    // Fit the rectangle to the image; the filters then see only what lies on it.
    const long long l = std::max(0LL, r.left), t = std::max(0LL, r.top);
    const long long rt = std::min<long long>(W, r.left + r.width),
                    bt = std::min<long long>(H, r.top + r.height);
    if (r.width <= 0 || r.height <= 0 || rt <= l || bt <= t) {
        // Nothing to write: the file fails rather than coming out uncropped.
        work.fatal = QStringLiteral("the crop (left %1, top %2, %3 × %4 pixels) "
                                    "leaves nothing of the %5 × %6 image")
                             .arg(r.left)
                             .arg(r.top)
                             .arg(r.width)
                             .arg(r.height)
                             .arg(W)
                             .arg(H);
        return;
    }
    // Filter coordinates count y upwards: the rectangle's bottom edge lies H - bottom above
    // the image's bottom edge.
    const long long bottom = H - bt;
    CIAffineTransform move;
    move.inputTransform.translate(double(-(current.x() + l)), double(-(current.y() + bottom)));
    apply(current, move, work);
    CICrop cut;
    cut.inputRectangle = CIRect{0, 0, double(rt - l), double(bt - t)};
    apply(current, cut, work);
}

} // namespace

CropRequest cropRequest(const EngineSettings& s, FileWork& work, int W, int H) {
    CropRequest r;
    if (s.encodeResolution != 2) return r;
    const double X = Val(s.encodeCropPosX), Y = Val(s.encodeCropPosY);
    const double CW = Val(s.encodeCropWidth), CH = Val(s.encodeCropHeight);
    auto dpiValue = [&]() -> double {
        if (s.encodedpi == 1) work.dpi = int(whole(Val(s.encodeNewDPI)));
        // As the resize does: a DPI of 0 or less (an empty new DPI) counts as 72, so a crop in
        // inches still means what it says instead of leaving nothing.
        if (work.dpi <= 0) work.dpi = 72;
        return work.dpi;
    };
    switch (s.encodeUnit) {
    case 0:
        r = {true, whole(X), whole(Y), whole(CW), whole(CH)};
        break;
    case 1:
        // The top edge is what the bottom-edge formula leaves: H - whole(H - H / 100 * Y).
        r = {true, whole(W / 100.0 * X), H - whole(H - H / 100.0 * Y), whole(W / 100.0 * CW),
             whole(H / 100.0 * CH)};
        break;
    case 2: {
        const double D = dpiValue();
        r = {true, whole(X * D), whole(Y * D), whole(CW * D), whole(CH * D)};
        break;
    }
    case 3:
    case 4: {
        const double D = dpiValue();
        // cm is the mm conversion's whole number times 10, so a cm crop falls on multiples of 10.
        const long long f = s.encodeUnit == 4 ? 10 : 1;
        r = {true, f * whole(X * D / 25.4), f * whole(Y * D / 25.4), f * whole(CW * D / 25.4),
             f * whole(CH * D / 25.4)};
        break;
    }
    default:
        break;
    }
    return r;
}

CIImage DoFilter(const EngineSettings& s, FileWork& work, const CIImage& in, bool IsOSLion,
                 bool IsOSMavericks) {
    if (in.isNull()) return in;
    CIImage cur = in;
    crop(s, work, cur);

    if (IsOSMavericks) photoEffect(cur, s.encodePhotoEffect, work);

    if (s.encodeBrightness != 100 || s.encoderContrast != 100 || s.encodeSaturation != 100) {
        CIColorControls f;
        if (s.encodeBrightness != 100) f.inputBrightness = (s.encodeBrightness - 100) / 100.0;
        if (s.encoderContrast != 100) f.inputContrast = 2 - s.encoderContrast / 100.0;
        if (s.encodeSaturation != 100) f.inputSaturation = s.encodeSaturation / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeUnsharpenIntensity > 0) {
        CIUnsharpMask f;
        f.inputIntensity = s.encodeUnsharpenIntensity / 100.0;
        apply(cur, f, work);
    }
    if (s.encodePosterizeLevel > 0) {
        CIColorPosterize f;
        f.inputLevels = 50 - s.encodePosterizeLevel;
        apply(cur, f, work);
    }
    if (s.encodeEdgesLevel > 0) {
        CIEdges f;
        f.inputIntensity = s.encodeEdgesLevel / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeNoisereductionNoiselevel > 0 || s.encodeNoisereductionSharpness > 0) {
        CINoiseReduction f;
        f.inputNoiseLevel = s.encodeNoisereductionNoiselevel / 100.0;
        f.inputSharpness = s.encodeNoisereductionSharpness / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeBlurLevel > 0) {
        // The blur is a noise reduction without sharpening.
        CINoiseReduction f;
        f.inputNoiseLevel = s.encodeBlurLevel / 100.0;
        f.inputSharpness = 0;
        apply(cur, f, work);
    }
    if (s.encodeSharpenLuninance > 0) {
        CISharpenLuminance f;
        f.inputSharpness = s.encodeSharpenLuninance / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeSepiaTonesLevel > 0) {
        CISepiaTone f;
        f.inputIntensity = s.encodeSepiaTonesLevel / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeLineOverlayEnable) {
        CILineOverlay f;
        f.inputNRNoiseLevel = s.encodeLineOverlayNoiseLevel / 100.0;
        f.inputNRSharpness = s.encodeLineOverlaySharpness / 100.0;
        f.inputThreshold = s.encodeLineOverlayThreshold / 100.0;
        f.inputContrast = s.encodeLineOverlayContrast;
        f.inputEdgeIntensity = s.encodeLineOverlayEdgeIntensity / 100.0;
        apply(cur, f, work);
    }
    // Shadow alone acts too: the filter runs when either amount is above 0.
    if (IsOSLion && (s.encodeHighLightLevel > 0 || s.encodeHighLightRadius > 0)) {
        CIHighlightShadowAdjust f;
        f.inputHighlightAmount = (100 - s.encodeHighLightLevel) / 100.0;
        f.inputShadowAmount = s.encodeHighLightRadius / 100.0;
        apply(cur, f, work);
    }
    if (IsOSLion && s.encodeVibranceLevel > 0) {
        CIVibrance f;
        f.inputAmount = s.encodeVibranceLevel / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeInvertColors) applyEffect<CIColorInvert>(cur, work);
    if (s.encodeComicFX) applyEffect<CIComicEffect>(cur, work);
    if (s.encodeExposureAdjust > 0) {
        CIExposureAdjust f;
        f.inputEV = s.encodeExposureAdjust / 100.0;
        apply(cur, f, work);
    }
    if (s.encodeGammaAdjust != 75) {
        CIGammaAdjust f;
        f.inputPower = CIGammaAdjust::powerForSlider(s.encodeGammaAdjust);
        apply(cur, f, work);
    }
    if (s.encodeHUEAdjust > 0) {
        CIHueAdjust f;
        f.inputAngle = s.encodeHUEAdjust / 100.0;
        apply(cur, f, work);
    }
    return cur;
}

} // namespace engine
