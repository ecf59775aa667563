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
long long whole(double v) {
    return platform::toInt32(v);
}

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
    // The rectangle is the engine's, on the engine's picture: a reduced working copy (the live
    // preview's) stands for one of work.fullSize, and gets the rectangle reduced alike.
    const double k = work.scale;
    const int Wk = current.width(), Hk = current.height();
    const QSize full = engineSize(work, QSize(Wk, Hk));
    const int W = full.width(), H = full.height();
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
    // On a reduced copy: its own edges, at least one pixel kept.
    auto edge = [&](long long v, int side) { return std::clamp<long long>(std::llround(v * k), 0, side); };
    const long long lk = edge(l, Wk), tk = edge(t, Hk);
    const long long rk = std::max(lk + 1, edge(rt, Wk)), bk = std::max(tk + 1, edge(bt, Hk));
    // Filter coordinates count y upwards: the rectangle's bottom edge lies H - bottom above
    // the image's bottom edge.
    const long long bottom = Hk - bk;
    CIAffineTransform move;
    move.inputTransform.translate(double(-(current.x() + lk)), double(-(current.y() + bottom)));
    apply(current, move, work);
    CICrop cut;
    cut.inputRectangle = CIRect{0, 0, double(rk - lk), double(bk - tk)};
    apply(current, cut, work);
    if (k != 1.0) work.fullSize = QSize(int(rt - l), int(bt - t));
}

// The chain's filters in their fixed order: each runs when its settings are away from neutral.
struct ChainFlags {
    bool lion = true, mavericks = true;
};
using Settings = const EngineSettings&;
using Flags = const ChainFlags&;
struct ChainStep {
    // Its result depends on the picture's pixel size: it looks at a pixel's neighbours, or it
    // cuts the levels into steps, whose edges a reduction made before it moves.
    bool fullSize;
    bool (*runs)(Settings, Flags);
    void (*apply)(Settings, CIImage&, FileWork&);
};

const ChainStep kChain[] = {
    {false,
     [](Settings s, Flags f) { return f.mavericks && s.encodePhotoEffect >= 1 && s.encodePhotoEffect <= 8; },
     [](Settings s, CIImage& cur, FileWork& work) { photoEffect(cur, s.encodePhotoEffect, work); }},
    {false,
     [](Settings s, Flags) {
         return s.encodeBrightness != 100 || s.encoderContrast != 100 || s.encodeSaturation != 100;
     },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIColorControls f;
         if (s.encodeBrightness != 100) f.inputBrightness = (s.encodeBrightness - 100) / 100.0;
         if (s.encoderContrast != 100) f.inputContrast = 2 - s.encoderContrast / 100.0;
         if (s.encodeSaturation != 100) f.inputSaturation = s.encodeSaturation / 100.0;
         apply(cur, f, work);
     }},
    {true, [](Settings s, Flags) { return s.encodeUnsharpenIntensity > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIUnsharpMask f;
         f.inputIntensity = s.encodeUnsharpenIntensity / 100.0;
         apply(cur, f, work);
     }},
    {true, [](Settings s, Flags) { return s.encodePosterizeLevel > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIColorPosterize f;
         f.inputLevels = 50 - s.encodePosterizeLevel;
         apply(cur, f, work);
     }},
    {true, [](Settings s, Flags) { return s.encodeEdgesLevel > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIEdges f;
         f.inputIntensity = s.encodeEdgesLevel / 100.0;
         apply(cur, f, work);
     }},
    {true,
     [](Settings s, Flags) {
         return s.encodeNoisereductionNoiselevel > 0 || s.encodeNoisereductionSharpness > 0;
     },
     [](Settings s, CIImage& cur, FileWork& work) {
         CINoiseReduction f;
         f.inputNoiseLevel = s.encodeNoisereductionNoiselevel / 100.0;
         f.inputSharpness = s.encodeNoisereductionSharpness / 100.0;
         apply(cur, f, work);
     }},
    {true, [](Settings s, Flags) { return s.encodeBlurLevel > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         // The blur is a noise reduction without sharpening.
         CINoiseReduction f;
         f.inputNoiseLevel = s.encodeBlurLevel / 100.0;
         f.inputSharpness = 0;
         apply(cur, f, work);
     }},
    {true, [](Settings s, Flags) { return s.encodeSharpenLuninance > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CISharpenLuminance f;
         f.inputSharpness = s.encodeSharpenLuninance / 100.0;
         apply(cur, f, work);
     }},
    {false, [](Settings s, Flags) { return s.encodeSepiaTonesLevel > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CISepiaTone f;
         f.inputIntensity = s.encodeSepiaTonesLevel / 100.0;
         apply(cur, f, work);
     }},
    {true, [](Settings s, Flags) { return s.encodeLineOverlayEnable; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CILineOverlay f;
         f.inputNRNoiseLevel = s.encodeLineOverlayNoiseLevel / 100.0;
         f.inputNRSharpness = s.encodeLineOverlaySharpness / 100.0;
         f.inputThreshold = s.encodeLineOverlayThreshold / 100.0;
         f.inputContrast = s.encodeLineOverlayContrast;
         f.inputEdgeIntensity = s.encodeLineOverlayEdgeIntensity / 100.0;
         apply(cur, f, work);
     }},
    // Shadow alone acts too: the filter runs when either amount is above 0.
    {true,
     [](Settings s, Flags f) {
         return f.lion && (s.encodeHighLightLevel > 0 || s.encodeHighLightRadius > 0);
     },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIHighlightShadowAdjust f;
         f.inputHighlightAmount = (100 - s.encodeHighLightLevel) / 100.0;
         f.inputShadowAmount = s.encodeHighLightRadius / 100.0;
         apply(cur, f, work);
     }},
    {false, [](Settings s, Flags f) { return f.lion && s.encodeVibranceLevel > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIVibrance f;
         f.inputAmount = s.encodeVibranceLevel / 100.0;
         apply(cur, f, work);
     }},
    {false, [](Settings s, Flags) { return s.encodeInvertColors; },
     [](Settings, CIImage& cur, FileWork& work) { applyEffect<CIColorInvert>(cur, work); }},
    {true, [](Settings s, Flags) { return s.encodeComicFX; },
     [](Settings, CIImage& cur, FileWork& work) { applyEffect<CIComicEffect>(cur, work); }},
    {false, [](Settings s, Flags) { return s.encodeExposureAdjust > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIExposureAdjust f;
         f.inputEV = s.encodeExposureAdjust / 100.0;
         apply(cur, f, work);
     }},
    {false, [](Settings s, Flags) { return s.encodeGammaAdjust != 75; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIGammaAdjust f;
         f.inputPower = CIGammaAdjust::powerForSlider(s.encodeGammaAdjust);
         apply(cur, f, work);
     }},
    {false, [](Settings s, Flags) { return s.encodeHUEAdjust > 0; },
     [](Settings s, CIImage& cur, FileWork& work) {
         CIHueAdjust f;
         f.inputAngle = s.encodeHUEAdjust / 100.0;
         apply(cur, f, work);
     }},
};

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

CIImage DoCrop(const EngineSettings& s, FileWork& work, const CIImage& in) {
    if (in.isNull()) return in;
    CIImage cur = in;
    crop(s, work, cur);
    return cur;
}

CIImage DoFilter(const EngineSettings& s, FileWork& work, const CIImage& in, bool IsOSLion,
                 bool IsOSMavericks) {
    if (in.isNull()) return in;
    CIImage cur = DoCrop(s, work, in);
    const ChainFlags flags{IsOSLion, IsOSMavericks};
    for (const ChainStep& step : kChain)
        if (step.runs(s, flags)) step.apply(s, cur, work);
    return cur;
}

bool filtersRun(const EngineSettings& s, bool IsOSLion, bool IsOSMavericks) {
    const ChainFlags flags{IsOSLion, IsOSMavericks};
    return std::any_of(std::begin(kChain), std::end(kChain),
                       [&](const ChainStep& step) { return step.runs(s, flags); });
}

bool filtersNeedFullSize(const EngineSettings& s, bool IsOSLion, bool IsOSMavericks) {
    const ChainFlags flags{IsOSLion, IsOSMavericks};
    return std::any_of(std::begin(kChain), std::end(kChain),
                       [&](const ChainStep& step) { return step.fullSize && step.runs(s, flags); });
}

} // namespace engine
