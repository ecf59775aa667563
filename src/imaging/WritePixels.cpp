/*
 * Turns an image's pixels into what a writer can store: a chosen depth, RGB or RGBA bands and a
 * profile that matches them. toRgb fixes the depth first, then branches on CMYK, grey or colour;
 * toSRgb runs toRgb and converts again only when the remaining profile is not sRGB. Pixels and
 * profile travel together in RgbPixels, so a conversion must replace both. Functions that change
 * metadata work on a copy, because the input may be in use elsewhere.
 */
#include "imaging/WritePixels.h"

#include "imaging/ColorSpace.h"

#include <lcms2.h>

#include <memory>
#include <vector>

namespace imaging::detail {

namespace {

// The blob is copied into the new image, so the result does not depend on how long icc lives.
vips::VImage withIcc(const vips::VImage& in, const QByteArray& icc) {
    vips::VImage out = in.copy();
    vips_image_set_blob_copy(out.get_image(), "icc-profile-data", icc.constData(), size_t(icc.size()));
    return out;
}

// get_blob returns memory the image owns; the QByteArray takes its own copy, so it may outlive the
// image.
QByteArray iccOf(const vips::VImage& in) {
    if (in.get_typeof("icc-profile-data") == 0) return {};
    size_t length = 0;
    const void* data = in.get_blob("icc-profile-data", &length);
    return QByteArray(static_cast<const char*>(data), qsizetype(length));
}

// To sRGB through the embedded profile, at 8 bits or the input's 16; the alpha band passes
// through untouched.
vips::VImage transformToSRgb(const vips::VImage& in, const QByteArray& icc, const char* fallbackInput) {
    // With "embedded" set, icc_transform reads the profile from the image, so the caller's profile
    // has to be attached first. Without one, fallbackInput names the profile to assume.
    vips::VImage tagged = icc.isEmpty() ? in : withIcc(in, icc);
    auto options = vips::VImage::option()
                       ->set("embedded", !icc.isEmpty())
                       ->set("intent", VIPS_INTENT_RELATIVE)
                       ->set("depth", in.format() == VIPS_FORMAT_USHORT ? 16 : 8);
    if (icc.isEmpty()) options->set("input_profile", fallbackInput);
    return tagged.icc_transform("srgb", options);
}

} // namespace

bool isWritableSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= 32767 && height <= 32767;
}

vips::VImage toUchar(const vips::VImage& in) {
    vips::VImage out;
    switch (in.format()) {
    case VIPS_FORMAT_UCHAR:
        return in;
    case VIPS_FORMAT_USHORT:
        // 257 is 65535 / 255, so 65535 gives 255 and 32896 gives 128. Rounding matters: 511 / 257
        // is 1.99 and should give 2, where a bare cast would give 1.
        out = (in / 257.0).round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_UCHAR);
        break;
    default:
        // Without the shift the values are clipped, not rescaled: a float 300 becomes 255 and -5
        // becomes 0.
        out = in.cast(VIPS_FORMAT_UCHAR, vips::VImage::option()->set("shift", false));
        break;
    }
    // The savers pick their conversions by the interpretation: it must say 8 bits too.
    const VipsInterpretation i = out.interpretation();
    if (i == VIPS_INTERPRETATION_RGB16 || i == VIPS_INTERPRETATION_GREY16)
        out = out.copy(vips::VImage::option()->set(
            "interpretation", i == VIPS_INTERPRETATION_RGB16 ? VIPS_INTERPRETATION_sRGB : VIPS_INTERPRETATION_B_W));
    return out;
}

IccClass iccClass(const QByteArray& icc) {
    // The data colour space signature of the ICC header, bytes 16..19.
    if (icc.size() < 128) return IccClass::None;
    // A profile readers cannot use is no profile: never embedded, never converted through.
    if (!iccIsUsable(icc)) return IccClass::None;
    const QByteArray sig = icc.mid(16, 4);
    if (sig == "RGB ") return IccClass::Rgb;
    if (sig == "GRAY") return IccClass::Gray;
    if (sig == "CMYK") return IccClass::Cmyk;
    // A usable profile for some other model, such as Lab, lands here; toRgb matches it with no
    // pixels and drops it.
    return IccClass::Other;
}

vips::VImage toWritableDepth(const vips::VImage& in, bool keep16) {
    if (keep16 && in.format() == VIPS_FORMAT_USHORT) return in;
    return toUchar(in);
}

RgbPixels toRgb(const Image& image, bool keep16) {
    // From here on px is 8-bit or 16-bit, and transformToSRgb picks its output depth from that
    // format.
    vips::VImage px = toWritableDepth(image.pixels(), keep16);
    const QByteArray& icc = image.colorSpace().icc();
    const IccClass kind = iccClass(icc);
    if (px.interpretation() == VIPS_INTERPRETATION_CMYK && px.bands() >= 4) {
        vips::VImage rgb =
            toWritableDepth(transformToSRgb(px, kind == IccClass::Cmyk ? icc : QByteArray(), "cmyk"), keep16);
        // The profile is read back from the converted pixels, since the one that came in no longer
        // describes them.
        return {rgb, iccOf(rgb)};
    }
    if (px.bands() <= 2) {
        if (kind == IccClass::Gray) {
            vips::VImage rgb = toWritableDepth(transformToSRgb(px, icc, "srgb"), keep16);
            // If the transform still yields fewer than three bands, control falls through to the
            // replication below.
            if (rgb.bands() >= 3) return {rgb, iccOf(rgb)};
        }
        // Grey tagged with an RGB profile (or none) holds the same values in all three bands.
        vips::VImage grey = px.extract_band(0);
        vips::VImage rgb = vips::VImage::bandjoin(std::vector<vips::VImage>{grey, grey, grey});
        // Alpha goes last: grey 90 with alpha 200 becomes (90, 90, 90, 200).
        if (px.bands() == 2) rgb = rgb.bandjoin(px.extract_band(1));
        rgb = rgb.copy(vips::VImage::option()->set("interpretation", rgb.format() == VIPS_FORMAT_USHORT
                                                                         ? VIPS_INTERPRETATION_RGB16
                                                                         : VIPS_INTERPRETATION_sRGB));
        return {rgb, kind == IccClass::Rgb ? icc : QByteArray()};
    }
    if (px.bands() > 4) px = px.extract_band(0, vips::VImage::option()->set("n", 4));
    return {px, kind == IccClass::Rgb ? icc : QByteArray()};
}

RgbPixels toSRgb(const Image& image) {
    RgbPixels rgb = toRgb(image);
    // Untagged pixels skip the conversion and come back as toRgb left them, with an empty profile.
    if (!rgb.icc.isEmpty() && !isSRgbProfile(rgb.icc)) {
        vips::VImage converted = toUchar(transformToSRgb(rgb.pixels, rgb.icc, "srgb"));
        rgb = {converted, iccOf(converted)};
    }
    return rgb;
}

vips::VImage flattenOnWhite(const vips::VImage& in) {
    if (!in.has_alpha()) return in;
    const bool deep = in.format() == VIPS_FORMAT_USHORT;
    const double full = deep ? 65535.0 : 255.0;
    // One background value per colour band, alpha excluded: RGBA takes three. At 8 bits, black
    // with alpha 128 flattens to 127.
    const std::vector<double> white(size_t(in.bands() - 1), full);
    vips::VImage flat = in.flatten(vips::VImage::option()->set("background", white)->set("max_alpha", full));
    return deep ? flat.round(VIPS_OPERATION_ROUND_RINT).cast(VIPS_FORMAT_USHORT) : toUchar(flat);
}

vips::VImage withoutMetadata(const vips::VImage& in) {
    vips::VImage out = in.copy();
    // The list holds copies of the names, so fields can be removed while walking it; g_strfreev
    // then frees both strings and array. The ICC profile goes too, so a writer that needs it must
    // set it again afterwards.
    char** fields = vips_image_get_fields(out.get_image());
    for (char** f = fields; f && *f; ++f) {
        // The basic header fields (width, bands, xres...) cannot be removed and are not metadata.
        vips_image_remove(out.get_image(), *f);
    }
    g_strfreev(fields);
    return out;
}

bool isSRgbProfile(const QByteArray& icc) {
    if (icc.isEmpty()) return false;
    std::unique_ptr<void, decltype(&cmsCloseProfile)> profile(
        cmsOpenProfileFromMem(icc.constData(), cmsUInt32Number(icc.size())), &cmsCloseProfile);
    if (!profile) return false;
    char text[256] = {};
    cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", text, sizeof text);
    // The match is a case-insensitive prefix, so "sRGB IEC61966-2.1" counts. If no description can
    // be read, the zeroed buffer stays empty and the answer is false.
    return QByteArray(text).trimmed().toLower().startsWith("srgb");
}

} // namespace imaging::detail
