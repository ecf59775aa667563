#pragma once
// Colour profiles of the kinds photos carry, made with lcms2 for the tests: an Adobe RGB-like
// and a wide-gamut (ProPhoto-like) RGB profile from their primaries and curves, a grey profile
// with gamma 1.8, and a CMYK printer profile whose tables come from a simple ink model. They are
// complete ICC profiles that any colour-managed reader takes; none is the engine's own sRGB or
// generic RGB, and the CMYK one is not vips' built-in CMYK profile.
// Also what the colour tests measure with: pixels seen in sRGB through their profile, as CIELAB.

#include <QByteArray>

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace profiles {

struct Closer {
    void operator()(void* p) const {
        if (p) cmsCloseProfile(p);
    }
};
using Profile = std::unique_ptr<void, Closer>;

inline QByteArray bytesOf(cmsHPROFILE h) {
    cmsUInt32Number size = 0;
    if (!h || !cmsSaveProfileToMem(h, nullptr, &size)) return {};
    QByteArray out(int(size), '\0');
    cmsSaveProfileToMem(h, out.data(), &size);
    return out;
}

inline void describe(cmsHPROFILE h, const char* text) {
    cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(mlu, "en", "US", text);
    cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
    cmsMLUsetASCII(mlu, "en", "US", "No copyright, use freely");
    cmsWriteTag(h, cmsSigCopyrightTag, mlu);
    cmsMLUfree(mlu);
}

inline QByteArray rgb(const char* name, const cmsCIExyY& white, const cmsCIExyYTRIPLE& primaries,
                      double gamma) {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    describe(p.get(), name);
    return bytesOf(p.get());
}

// Adobe RGB (1998) primaries, D65, gamma 563/256.
inline QByteArray adobeLike() {
    cmsCIExyY d65;
    cmsWhitePointFromTemp(&d65, 6504);
    return rgb("Test Adobe RGB-like", d65, {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}},
               563.0 / 256.0);
}

// ProPhoto-like primaries, D50, gamma 1.8: colours far outside sRGB.
inline QByteArray wideGamut() {
    return rgb("Test wide-gamut RGB", *cmsD50_xyY(),
               {{0.7347, 0.2653, 1}, {0.1596, 0.8404, 1}, {0.0366, 0.0001, 1}}, 1.8);
}

inline QByteArray grey18() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
    Profile p(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    describe(p.get(), "Test Gray Gamma 1.8");
    return bytesOf(p.get());
}

// The ink model of the CMYK profile: each ink absorbs part of the red, green and blue light the
// paper reflects, with some dot gain; the reflected light as linear RGB (D50-adapted sRGB axes).
inline std::array<double, 3> inkLight(double c, double m, double y, double k) {
    const auto gain = [](double v) { return v * (1.15 - 0.15 * v); };
    const double ink[4] = {gain(c), gain(m), gain(y), gain(k)};
    static const double absorb[4][3] = {
        {0.85, 0.25, 0.06}, {0.12, 0.82, 0.25}, {0.02, 0.08, 0.86}, {0.93, 0.93, 0.91}};
    std::array<double, 3> light{0.92, 0.93, 0.89};
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 3; ++b)
            light[b] *= 1.0 - absorb[i][b] * ink[i];
    return light;
}

inline cmsCIELab labOfLight(const std::array<double, 3>& l) {
    // sRGB primaries adapted to D50 (Bradford).
    const cmsCIEXYZ xyz{0.4360747 * l[0] + 0.3850649 * l[1] + 0.1430804 * l[2],
                        0.2225045 * l[0] + 0.7168786 * l[1] + 0.0606169 * l[2],
                        0.0139322 * l[0] + 0.0971045 * l[1] + 0.7141733 * l[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    return lab;
}

inline int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    const cmsCIELab lab =
        labOfLight(inkLight(in[0] / 65535.0, in[1] / 65535.0, in[2] / 65535.0, in[3] / 65535.0));
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// Lab to CMYK: the ink model solved for cyan, magenta and yellow with black taken from the grey
// part (a few Gauss-Newton steps); out-of-gamut colours end at the nearest ink limits.
inline int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void*) {
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    cmsCIEXYZ xyz;
    cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
    const double t[3] = {3.1338561 * xyz.X - 1.6168667 * xyz.Y - 0.4906146 * xyz.Z,
                         -0.9787684 * xyz.X + 1.9161415 * xyz.Y + 0.0334540 * xyz.Z,
                         0.0719453 * xyz.X - 0.2289914 * xyz.Y + 1.4052427 * xyz.Z};
    double v[3];
    for (int b = 0; b < 3; ++b)
        v[b] = std::clamp(1.0 - std::max(t[b], 1e-4), 0.0, 1.0);
    const double k = std::clamp((std::min({v[0], v[1], v[2]}) - 0.4) / 0.6, 0.0, 1.0) * 0.8;
    for (int iter = 0; iter < 8; ++iter) {
        const auto f = inkLight(v[0], v[1], v[2], k);
        double J[3][3];
        for (int j = 0; j < 3; ++j) {
            double w[3] = {v[0], v[1], v[2]};
            w[j] += 1e-4;
            const auto g = inkLight(w[0], w[1], w[2], k);
            for (int b = 0; b < 3; ++b)
                J[b][j] = (g[b] - f[b]) / 1e-4;
        }
        // Each ink mostly moves one band: solve with the diagonal, enough for these tables.
        for (int b = 0; b < 3; ++b)
            if (std::abs(J[b][b]) > 1e-6) v[b] = std::clamp(v[b] - (f[b] - t[b]) / J[b][b], 0.0, 1.0);
    }
    for (int b = 0; b < 3; ++b)
        out[b] = cmsUInt16Number(std::lround(v[b] * 65535));
    out[3] = cmsUInt16Number(std::lround(k * 65535));
    return 1;
}

// A device table (curves, a grid sampled from `sampler`, curves) under two intents' tags.
inline void writeTable(cmsHPROFILE p, cmsTagSignature tag, cmsTagSignature tag2, int in, int out, int grid,
                       cmsSAMPLER16 sampler) {
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, in, out);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, grid, in, out, nullptr);
    cmsStageSampleCLut16bit(clut, sampler, nullptr, 0);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, in, nullptr));
    cmsPipelineInsertStage(lut, cmsAT_END, clut);
    cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, out, nullptr));
    cmsWriteTag(p, tag, lut);
    cmsWriteTag(p, tag2, lut);
    cmsPipelineFree(lut);
}

inline QByteArray cmyk() {
    Profile p(cmsCreateProfilePlaceholder(nullptr));
    cmsSetProfileVersion(p.get(), 4.3);
    cmsSetDeviceClass(p.get(), cmsSigOutputClass);
    cmsSetColorSpace(p.get(), cmsSigCmykData);
    cmsSetPCS(p.get(), cmsSigLabData);
    cmsSetHeaderRenderingIntent(p.get(), INTENT_RELATIVE_COLORIMETRIC);
    describe(p.get(), "Test CMYK ink model");
    cmsWriteTag(p.get(), cmsSigMediaWhitePointTag, cmsD50_XYZ());
    writeTable(p.get(), cmsSigAToB0Tag, cmsSigAToB1Tag, 4, 3, 11, cmykToLab);
    writeTable(p.get(), cmsSigBToA0Tag, cmsSigBToA1Tag, 3, 4, 17, labToCmyk);
    return bytesOf(p.get());
}

// Pixels as a colour-managed viewer on an sRGB screen shows them: through their profile (none:
// sRGB) into sRGB, clipped to it, as 16-bit sRGB. `data` holds `pixels` pixels of `bands` 8-bit or
// 16-bit samples (1 grey, 3 RGB, 4 CMYK; no alpha).
inline std::vector<cmsUInt16Number> toSRGB16(const void* data, int pixels, int bands, bool sixteen,
                                             const QByteArray& icc) {
    Profile in(icc.isEmpty() ? cmsCreate_sRGBProfile()
                             : cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    Profile srgb(cmsCreate_sRGBProfile());
    const cmsUInt32Number format = bands == 1   ? (sixteen ? TYPE_GRAY_16 : TYPE_GRAY_8)
                                   : bands == 4 ? (sixteen ? TYPE_CMYK_16 : TYPE_CMYK_8)
                                                : (sixteen ? TYPE_RGB_16 : TYPE_RGB_8);
    std::vector<cmsUInt16Number> screen(size_t(pixels) * 3);
    cmsHTRANSFORM t = cmsCreateTransform(in.get(), format, srgb.get(), TYPE_RGB_16,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!t) return {};
    cmsDoTransform(t, data, screen.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(t);
    return screen;
}

// 16-bit sRGB pixels as CIELAB (D50).
inline std::vector<cmsCIELab> labOfSRGB16(const cmsUInt16Number* rgb, int pixels) {
    Profile srgb(cmsCreate_sRGBProfile());
    Profile lab(cmsCreateLab4Profile(nullptr));
    std::vector<cmsCIELab> out;
    out.resize(size_t(pixels));
    cmsHTRANSFORM t =
        cmsCreateTransform(srgb.get(), TYPE_RGB_16, lab.get(), TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
    if (!t) return {};
    cmsDoTransform(t, rgb, out.data(), cmsUInt32Number(pixels));
    cmsDeleteTransform(t);
    return out;
}

} // namespace profiles
