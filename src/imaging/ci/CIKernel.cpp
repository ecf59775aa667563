/*
 * Holds the pixel arithmetic the filters share: lookup curves, band matrices, luma, blur and
 * gradient. The curve and matrix helpers split off alpha, change the colour bands and join alpha
 * back untouched. Float results return to 8 or 16 bits through toFormatOf, which follows a
 * reference image. Helpers may throw VError freely, because guarded wraps a filter's work and
 * turns the error into a null image.
 */
#include "imaging/ci/CIKernel.h"

#include "imaging/Image.h"
#include "imaging/ops/ColorModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vips::VImage;

namespace imaging::ci_detail {

// Without alpha the second member is a null image, which join recognises; the two must be used as
// a pair.
Split split(const VImage& img) {
    if (!img.has_alpha()) return {img, VImage()};
    const int n = img.bands() - 1;
    return {img.extract_band(0, VImage::option()->set("n", n)), img.extract_band(n)};
}

VImage join(const VImage& colour, const VImage& alpha) {
    if (alpha.get_image() == nullptr) return colour;
    return colour.bandjoin(alpha);
}

double fullOf(const VImage& img) {
    return maxValue(img);
}

// A 16-bit reference gives 16 bits, any other gives 8. The cast alone would drop fractions,
// turning 127.6 into 127 instead of 128.
VImage toFormatOf(const VImage& img, const VImage& like) {
    const VipsBandFormat format =
        like.format() == VIPS_FORMAT_USHORT ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    // cast clips to the range; rounding first keeps mid-tones unbiased.
    VImage out = img.format() == format ? img : img.round(VIPS_OPERATION_ROUND_RINT).cast(format);
    return withDepthInterpretation(out);
}

bool isGrey(const VImage& img) {
    const int colourBands = img.has_alpha() ? img.bands() - 1 : img.bands();
    return colourBands == 1;
}

CIImage asRgb(const CIImage& in) {
    const VImage& img = in.pixels();
    if (img.interpretation() != VIPS_INTERPRETATION_CMYK && !isGrey(img)) return in;
    // Through the picture's own profile, as every other step converts: grey and CMYK with a
    // profile come out in sRGB and say so; untagged grey stays untagged.
    QString error;
    const auto rgb = imaging::asRGB(Image(img, in.colorSpace()), &error);
    // Rethrown as VError so that guarded reports the message like any vips failure.
    if (!rgb) throw vips::VError(error.toStdString());
    return in.withPixels(rgb->pixels(), rgb->colorSpace());
}

// Evaluates f once for each possible pixel value instead of once per pixel. Since full is a
// double, i / full is a true 0..1 fraction: at 8 bits, doubling maps entry 64 to 128, and entry
// 200 is clamped to 255.
static VImage lutImage(const std::function<double(double)>& f, const VImage& like) {
    const bool deep = like.format() == VIPS_FORMAT_USHORT;
    const int n = deep ? 65536 : 256;
    const double full = n - 1;
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = std::clamp(std::round(f(i / full) * full), 0.0, full);
    return VImage::new_matrix(n, 1, v.data(), n).cast(deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
}

VImage applyCurve(const VImage& img, const std::function<double(double)>& f) {
    Split s = split(img);
    // A one-band table serves all colour bands alike.
    VImage mapped = s.colour.maplut(lutImage(f, s.colour));
    return join(mapped.copy(VImage::option()->set("interpretation", s.colour.interpretation())), s.alpha);
}

VImage applyCurves(const VImage& img, const std::array<std::function<double(double)>, 3>& f) {
    Split s = split(img);
    VImage lut =
        VImage::bandjoin({lutImage(f[0], s.colour), lutImage(f[1], s.colour), lutImage(f[2], s.colour)});
    // Band k of the table maps colour band k, so the order in f is red, green, blue.
    VImage mapped = s.colour.maplut(lut);
    return join(mapped.copy(VImage::option()->set("interpretation", s.colour.interpretation())), s.alpha);
}

// The matrix is three wide, so the image needs exactly three colour bands; callers rule out grey
// or go through asRgb first. Results beyond the range are clipped by toFormatOf.
VImage recombRgb(const VImage& img, const Matrix3& m) {
    Split s = split(img);
    std::vector<double> v(m.begin(), m.end());
    VImage mixed = s.colour.recomb(VImage::new_matrix(3, 3, v.data(), 9));
    return join(toFormatOf(mixed, s.colour), s.alpha);
}

// Each output band is (1 - s) of the luma plus s of itself. At s = 0 the three rows are equal and
// the image turns grey; at s = 1 this is the identity, and above 1 colours move away from the
// luma.
Matrix3 saturationMatrix(double s) {
    const double r = (1 - s) * kLumR, g = (1 - s) * kLumG, b = (1 - s) * kLumB;
    return {r + s, g, b, r, g + s, b, r, g, b + s};
}

// Row-major product a * b: applied to a pixel, b acts first and then a, so the order of arguments
// matters.
Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                c[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return c;
}

VImage lumaFloat(const VImage& colour) {
    if (colour.bands() < 3) return colour.extract_band(0).cast(VIPS_FORMAT_FLOAT);
    std::vector<double> w{kLumR, kLumG, kLumB};
    // A matrix three wide and one high yields a single band, the weighted sum.
    return colour.extract_band(0, VImage::option()->set("n", 3))
        .recomb(VImage::new_matrix(3, 1, w.data(), 3));
}

// Runs f on float colour bands only. Colours are premultiplied so transparent pixels do not bleed
// into their neighbours, and the original alpha is joined back before dividing it out, so the
// outline stays put even when f blurs.
VImage neighbourhood(const VImage& img, const std::function<VImage(const VImage&)>& f) {
    const VipsInterpretation interp = img.interpretation();
    if (!img.has_alpha()) {
        VImage out = toFormatOf(f(img.cast(VIPS_FORMAT_FLOAT)), img);
        return out.copy(VImage::option()->set("interpretation", interp));
    }
    const auto full = [&] { return VImage::option()->set("max_alpha", fullOf(img)); };
    VImage pre = img.premultiply(full());
    Split s = split(pre);
    VImage out = join(f(s.colour), s.alpha).unpremultiply(full());
    return toFormatOf(out, img).copy(VImage::option()->set("interpretation", interp));
}

VImage blurFloat(const VImage& img, double sigma) {
    // A sigma of 0 returns the image in its own format, so a caller that needs float must pass
    // float in.
    if (sigma <= 0) return img;
    VImage f = img.format() == VIPS_FORMAT_FLOAT ? img : img.cast(VIPS_FORMAT_FLOAT);
    return f.gaussblur(sigma, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
}

// Sobel gradient: kx responds to change across columns, ky to change across rows, and the result
// is the length of the two. A clean vertical step of height 1 gives 1 + 2 + 1 = 4, so the output
// can exceed the input's range.
VImage gradientMagnitude(const VImage& img) {
    std::vector<double> kx{-1, 0, 1, -2, 0, 2, -1, 0, 1};
    std::vector<double> ky{-1, -2, -1, 0, 0, 0, 1, 2, 1};
    auto opt = [] { return VImage::option()->set("precision", VIPS_PRECISION_FLOAT); };
    VImage f = img.format() == VIPS_FORMAT_FLOAT ? img : img.cast(VIPS_FORMAT_FLOAT);
    VImage gx = f.conv(VImage::new_matrix(3, 3, kx.data(), 9), opt());
    VImage gy = f.conv(VImage::new_matrix(3, 3, ky.data(), 9), opt());
    return (gx * gx + gy * gy).pow(0.5);
}

// The one place where VError stops; other exception types pass through. Work runs before this
// returns, so lambdas may capture the filter by reference. vips computes pixels on demand, so this
// covers building the operations, while a read error can still surface when the result is used.
CIImage guarded(const char* filter, const CIImage& in, const std::function<CIImage(const CIImage&)>& work) {
    if (in.isNull())
        return CIImage::failure(QStringLiteral("%1: there is no input image.").arg(QLatin1String(filter)));
    try {
        ensureVips();
        // The filters work on RGB or grey as Core Image does; CMYK is converted on the way in.
        return work(in.pixels().interpretation() == VIPS_INTERPRETATION_CMYK ? asRgb(in) : in);
    } catch (const vips::VError& e) {
        return CIImage::failure(QStringLiteral("%1 failed: %2")
                                    .arg(QLatin1String(filter), QString::fromUtf8(e.what()).trimmed()));
    }
}

} // namespace imaging::ci_detail
