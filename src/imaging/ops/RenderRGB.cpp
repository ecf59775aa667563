/*
 * Brings grey, RGB or CMYK pixels to 8-bit RGB or RGBA for a target colour space. renderToRGB
 * refuses null images and sides out of range, then runs render inside ops::guarded and treats an
 * empty result as failure. render works in a fixed order: reduce to 8 bits, convert through
 * profiles or by formula, settle the band count, drop the embedded profile. The colour space
 * travels beside the pixels in Image, so the pixels leave without a profile of their own.
 */
#include "imaging/ops/RenderRGB.h"

#include "imaging/ops/ColorModel.h"
#include "imaging/ops/OpSupport.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <lcms2.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

namespace imaging {

namespace {

constexpr const char* kIccField = "icc-profile-data";

// The copy has its own header, so changing the interpretation and removing the profile leave the
// image passed in as it was.
vips::VImage withoutIcc(vips::VImage img) {
    img = img.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    if (vips_image_get_typeof(img.get_image(), kIccField)) img.remove(kIccField);
    return img;
}

// Grey (+alpha) as RGB (+alpha) by repeating the grey band.
vips::VImage greyToRgb(const vips::VImage& in) {
    vips::VImage colour, alpha;
    ops::splitAlpha(in, colour, alpha);
    vips::VImage g = colour.extract_band(0);
    vips::VImage rgb = vips::VImage::bandjoin({g, g, g});
    return alpha.get_image() ? rgb.bandjoin(alpha) : rgb;
}

vips::VImage toUchar(const vips::VImage& in) {
    if (in.format() == VIPS_FORMAT_UCHAR) return in;
    // 16-bit and float images: let vips scale them into 8 bits for their interpretation.
    const VipsInterpretation i = in.interpretation();
    // For 16-bit ink values shift drops the low byte, so 32768 becomes 128; a plain cast would
    // clip it to 255.
    if (i == VIPS_INTERPRETATION_CMYK)
        return in.cast(VIPS_FORMAT_UCHAR, vips::VImage::option()->set("shift", true));
    const bool grey = i == VIPS_INTERPRETATION_B_W || i == VIPS_INTERPRETATION_GREY16;
    return in.colourspace(grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB);
}

vips::VImage render(const vips::VImage& pixels, const QByteArray& sourceIcc, const ColorSpace& target) {
    vips::VImage px = toUchar(pixels);
    const bool cmyk = px.interpretation() == VIPS_INTERPRETATION_CMYK;
    // CMYK is converted whenever there is a target. Other pixels need a source profile that
    // differs from it; without one they are taken to be in the target space already. The cheap
    // byte comparison comes first, so the rendering comparison runs only for profiles that are not
    // identical.
    const bool convert = !target.isEmpty() && (cmyk || (!sourceIcc.isEmpty() && sourceIcc != target.icc() &&
                                                        !detail::sameRgbRendering(sourceIcc, target.icc())));
    if (convert) {
        vips::VImage tagged = px.copy();
        auto* opts = vips::VImage::option()->set("embedded", true)->set("depth", 8);
        if (!sourceIcc.isEmpty())
            vips_image_set_blob_copy(tagged.get_image(), kIccField, sourceIcc.constData(),
                                     size_t(sourceIcc.size()));
        else
            opts->set("input_profile", "cmyk"); // vips' built-in CMYK profile
        const QByteArray out = detail::profileFile(target.icc()).toUtf8();
        px = tagged.icc_transform(out.constData(), opts).cast(VIPS_FORMAT_UCHAR);
    } else if (cmyk) {
        // No target profile to convert into: a plain CMYK to RGB formula.
        px = px.colourspace(VIPS_INTERPRETATION_sRGB);
    }
    const int colourBands = px.has_alpha() ? px.bands() - 1 : px.bands();
    if (colourBands == 1)
        px = greyToRgb(px);
    else if (colourBands > 3) {
        // Keeps the first three bands and, with alpha, the last: five bands with alpha become
        // bands 0, 1, 2 and 4.
        vips::VImage colour = px.extract_band(0, vips::VImage::option()->set("n", 3));
        px = px.has_alpha() ? colour.bandjoin(px.extract_band(px.bands() - 1)) : colour;
    }
    if (px.bands() > 4) px = px.extract_band(0, vips::VImage::option()->set("n", 4));
    return withoutIcc(px);
}

bool checkSides(const vips::VImage& in, QString* error) {
    if (ops::sideInRange(in.width()) && ops::sideInRange(in.height())) return true;
    if (error) *error = ops::sizeError(in.width(), in.height());
    return false;
}

} // namespace

std::optional<Image> renderToRGB(const Image& in, const ColorSpace& target, QString* error) {
    ensureVips();
    if (in.isNull()) {
        if (error) *error = QStringLiteral("No image to render");
        return std::nullopt;
    }
    if (!checkSides(in.pixels(), error)) return std::nullopt;
    auto px = ops::guarded([&] { return render(in.pixels(), in.colorSpace().icc(), target); }, error);
    if (!px) return std::nullopt;
    // The target is attached even when render converted nothing.
    return Image(*px, target);
}

} // namespace imaging
