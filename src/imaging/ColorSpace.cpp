#include "imaging/ColorSpace.h"

#include <lcms2.h>

#include <QHash>

#include <memory>
#include <mutex>

namespace imaging {

namespace {

struct ProfileCloser {
    void operator()(void* p) const {
        if (p) cmsCloseProfile(p);
    }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct CurveFreer {
    void operator()(cmsToneCurve* c) const {
        if (c) cmsFreeToneCurve(c);
    }
};

struct MluFreer {
    void operator()(cmsMLU* m) const {
        if (m) cmsMLUfree(m);
    }
};

// lcms2 reports bad profiles through a global handler that prints by default: keep it quiet,
// a profile we cannot read simply has no name.
void silenceLcms() {
    static const bool once = [] {
        cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {});
        return true;
    }();
    (void)once;
}

QByteArray saveProfile(cmsHPROFILE h) {
    cmsUInt32Number size = 0;
    if (!h || !cmsSaveProfileToMem(h, nullptr, &size) || size == 0) return {};
    QByteArray bytes(int(size), Qt::Uninitialized);
    if (!cmsSaveProfileToMem(h, bytes.data(), &size)) return {};
    bytes.resize(int(size));
    // lcms2 stamps the header with the time the profile was made (12 bytes at offset 24), which
    // would make every run's outputs differ. Our own profiles carry one fixed date instead:
    // 2000-01-01 00:00:00. The profile ID stays zero, so nothing else depends on those bytes.
    static const char kDate[12] = {0x07, char(0xd0), 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
    if (bytes.size() >= 128) bytes.replace(24, 12, kDate, 12);
    return bytes;
}

QString describe(cmsHPROFILE h) {
    // Ask for the length first: descriptions of camera and printer profiles can be long.
    cmsUInt32Number n = cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", nullptr, 0);
    if (n == 0) return {};
    QByteArray buf(int(n), '\0');
    cmsGetProfileInfoASCII(h, cmsInfoDescription, "en", "US", buf.data(), n);
    return QString::fromLatin1(buf.constData()).trimmed();
}

ColorSpace makeSRGB() {
    Profile p(cmsCreate_sRGBProfile());
    return ColorSpace::fromIcc(saveProfile(p.get()));
}

ColorSpace makeGenericRGB() {
    // D65 white and the sRGB/Rec. 709 primaries, with the classic Mac display gamma of 1.8.
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
    std::unique_ptr<cmsToneCurve, CurveFreer> gamma(cmsBuildGamma(nullptr, 1.8));
    if (!gamma) return {};
    cmsToneCurve* curves[3] = {gamma.get(), gamma.get(), gamma.get()};
    Profile p(cmsCreateRGBProfile(&white, &primaries, curves));
    if (!p) return {};
    std::unique_ptr<cmsMLU, MluFreer> desc(cmsMLUalloc(nullptr, 1));
    if (desc && cmsMLUsetASCII(desc.get(), "en", "US", "Generic RGB Profile"))
        cmsWriteTag(p.get(), cmsSigProfileDescriptionTag, desc.get());
    return ColorSpace::fromIcc(saveProfile(p.get()));
}

} // namespace

QString iccDescription(const QByteArray& icc) {
    if (icc.isEmpty()) return {};
    silenceLcms();
    Profile p(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!p) return {};
    return describe(p.get());
}

namespace {

bool buildsTransform(const QByteArray& icc) {
    silenceLcms();
    Profile p(cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())));
    if (!p) return false;
    cmsUInt32Number format = 0;
    switch (cmsGetColorSpace(p.get())) {
    case cmsSigRgbData:
        format = TYPE_RGB_8;
        break;
    case cmsSigGrayData:
        format = TYPE_GRAY_8;
        break;
    case cmsSigCmykData:
        format = TYPE_CMYK_8;
        break;
    default:
        return false;
    }
    // Building the transform reads every tag it needs: garbage behind a good header fails here.
    Profile srgb(cmsCreate_sRGBProfile());
    cmsHTRANSFORM t = cmsCreateTransform(p.get(), format, srgb.get(), TYPE_RGB_8,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    if (!t) return false;
    cmsDeleteTransform(t);
    return true;
}

} // namespace

bool iccIsUsable(const QByteArray& icc) {
    if (icc.size() < 128) return false;
    // The photos of one batch carry the same few profiles, and building a transform costs about
    // as much as a tenth of a photo's decode: each profile is tried once.
    static std::mutex lock;
    static QHash<QByteArray, bool> known;
    {
        std::lock_guard guard(lock);
        if (const auto it = known.constFind(icc); it != known.constEnd()) return *it;
    }
    const bool usable = buildsTransform(icc);
    std::lock_guard guard(lock);
    if (known.size() >= 64) known.clear(); // a bound for runs over many differently profiled files
    known.insert(icc, usable);
    return usable;
}

ColorSpace ColorSpace::fromIcc(const QByteArray& icc) {
    if (icc.isEmpty()) return {};
    return ColorSpace(icc, iccDescription(icc));
}

ColorSpace ColorSpace::sRGB() {
    static const ColorSpace cs = makeSRGB();
    return cs;
}

ColorSpace ColorSpace::genericRGB() {
    static const ColorSpace cs = makeGenericRGB();
    return cs;
}

} // namespace imaging
