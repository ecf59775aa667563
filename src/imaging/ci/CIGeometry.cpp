/*
 * Crops, moves and resamples images while keeping two views in step: the extent, counted y
 * upwards, and the pixels, stored top row first. Work runs inside guarded, so a VError thrown for
 * impossible geometry becomes a null image with that message. Bounds are worked out in double and
 * checked before they are narrowed to int. The affine and Lanczos filters share resampled, which
 * handles alpha and restores format and interpretation.
 */
#include "imaging/ci/CIGeometry.h"

#include "imaging/ci/CIKernel.h"

#include <algorithm>
#include <cmath>

using vips::VImage;
using namespace imaging::ci_detail;

namespace imaging {

namespace {

constexpr double kMaxSide = 32767;

// A NaN side fails both comparisons and is refused too.
bool sideOk(double s) {
    return s >= 1 && s <= kMaxSide;
}

// Premultiplies around a resampling so transparent pixels lend no colour to their neighbours.
VImage resampled(const VImage& img, const std::function<VImage(const VImage&)>& f) {
    const VipsInterpretation interp = img.interpretation();
    if (!img.has_alpha())
        return toFormatOf(f(img), img).copy(VImage::option()->set("interpretation", interp));
    // A fresh option set is made for each call because vips frees the one it is given.
    const auto full = [&] { return VImage::option()->set("max_alpha", fullOf(img)); };
    VImage out = f(img.premultiply(full())).unpremultiply(full());
    return toFormatOf(out, img).copy(VImage::option()->set("interpretation", interp));
}

} // namespace

CIImage CICrop::outputImage() const {
    return guarded("CICrop", inputImage, [this](const CIImage& in) {
        const CIRect e = in.extent(), r = inputRectangle;
        // Written as a negated test so that a NaN width or height also counts as empty.
        if (!(r.width > 0 && r.height > 0) || !std::isfinite(r.x) || !std::isfinite(r.y))
            throw vips::VError("the crop rectangle is empty");
        // A fractional rectangle covers every pixel it touches.
        const double l = std::max(e.x, std::floor(r.x));
        const double b = std::max(e.y, std::floor(r.y));
        const double rt = std::min(e.x + e.width, std::ceil(r.x + r.width));
        const double t = std::min(e.y + e.height, std::ceil(r.y + r.height));
        if (rt <= l || t <= b) throw vips::VError("the crop rectangle lies outside the image");
        // Handing back the input itself lets isSameAs see that nothing was cropped.
        if (l == e.x && b == e.y && rt == e.x + e.width && t == e.y + e.height) return in;
        // Rows count down from the top edge: with an extent of height 100 at y = 0, a crop from 20
        // to 50 starts at row 50 and is 30 rows high.
        const int px = int(l - e.x), py = int(e.y + e.height - t);
        VImage part = in.pixels().extract_area(px, py, int(rt - l), int(t - b));
        return CIImage(part, in.colorSpace(), int(l), int(b));
    });
}

CIImage CIAffineTransform::outputImage() const {
    const AffineTransform& m = inputTransform;
    if (m.isTranslation() && m.tx == 0 && m.ty == 0) return inputImage;
    return guarded("CIAffineTransform", inputImage, [&m](const CIImage& in) {
        const CIRect e = in.extent();
        if (m.isTranslation() && m.tx == std::trunc(m.tx) && m.ty == std::trunc(m.ty)) {
            const double nx = e.x + m.tx, ny = e.y + m.ty;
            // The limit keeps the new origin well inside the range of int.
            if (std::abs(nx) > 1e9 || std::abs(ny) > 1e9) throw vips::VError("the image moves too far");
            return in.movedTo(int(nx), int(ny));
        }
        // Work in pixel-row coordinates (y downwards): there the matrix is conjugated by the
        // flip, and the input's top-left pixel sits at (x, -(y + height)).
        const double ox = e.x, oy = -(e.y + e.height);
        // With y negated on both sides, b, c and ty change sign. A quarter turn (a = 0, b = 1, c =
        // -1, d = 0) becomes A = 0, B = 1, C = -1, D = 0.
        const double A = m.a, B = -m.c, C = -m.b, D = m.d, odx = m.tx, ody = -m.ty;
        double umin = 1e300, umax = -1e300, vmin = 1e300, vmax = -1e300;
        for (double cx : {ox, ox + e.width})
            for (double cy : {oy, oy + e.height}) {
                const double u = A * cx + B * cy + odx, v = C * cx + D * cy + ody;
                umin = std::min(umin, u), umax = std::max(umax, u);
                vmin = std::min(vmin, v), vmax = std::max(vmax, v);
            }
        // The box around the four mapped corners grows to whole pixels. A 100 x 50 image at (0, 0)
        // under that quarter turn gives left = -50, top = -100, w = 50, h = 100.
        const double left = std::floor(umin), top = std::floor(vmin);
        const double w = std::ceil(umax) - left, h = std::ceil(vmax) - top;
        if (!sideOk(w) || !sideOk(h) || std::abs(left) > 1e9 || std::abs(top) > 1e9)
            throw vips::VError("the transformed image would be too large or empty");
        // vips samples at pixel centres, which sit half a pixel inside the corners used above.
        VImage out = resampled(in.pixels(), [&](const VImage& p) {
            // Doubling an image at x = 0 sends input pixel 0 to 2 * 0.5 - 0.5 = 0.5, midway
            // between output pixels 0 and 1, as it should cover both.
            return p.affine({A, B, C, D},
                            VImage::option()
                                ->set("idx", ox + 0.5)
                                ->set("idy", oy + 0.5)
                                ->set("odx", odx - 0.5)
                                ->set("ody", ody - 0.5)
                                ->set("oarea", std::vector<int>{int(left), int(top), int(w), int(h)})
                                ->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
        });
        // top + h is the lower edge counted downwards; negating it gives the bottom-left origin,
        // here y = 0 for the quarter turn.
        return CIImage(out, in.colorSpace(), int(left), int(-(top + h)));
    });
}

CIImage CILanczosScaleTransform::outputImage() const {
    if (inputScale == 1 && inputAspectRatio == 1) return inputImage;
    return guarded("CILanczosScaleTransform", inputImage, [this](const CIImage& in) {
        const double hs = inputScale * inputAspectRatio, vs = inputScale;
        if (!(hs > 0) || !(vs > 0)) throw vips::VError("the scale must be above 0");
        // Sides are rounded first and the factors then derived from them: 101 pixels at 0.5 become
        // 51, so the factor passed is 51 / 101.
        const double w = std::round(in.width() * hs), h = std::round(in.height() * vs);
        if (!sideOk(w) || !sideOk(h)) throw vips::VError("the scaled image would be too large or empty");
        VImage out = resampled(in.pixels(), [&](const VImage& p) {
            return p.resize(
                w / in.width(),
                VImage::option()->set("vscale", h / in.height())->set("kernel", VIPS_KERNEL_LANCZOS3));
        });
        // The origin scales with the picture, so parts placed side by side stay roughly aligned.
        return CIImage(out, in.colorSpace(), int(std::round(in.x() * hs)), int(std::round(in.y() * vs)));
    });
}

} // namespace imaging
