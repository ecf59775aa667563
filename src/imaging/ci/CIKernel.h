#pragma once
// Building blocks the filters share (internal to src/imaging/ci). Images in, images out; every
// function here may throw vips::VError, which the filters' guard turns into a failed CIImage.

#include "imaging/ci/CIImage.h"

#include <array>
#include <functional>

namespace imaging::ci_detail {

using Matrix3 = std::array<double, 9>; // row-major: out_r = m0 r + m1 g + m2 b ...

// Rec. 709 luma weights, the ones Core Image's colour filters use.
inline constexpr double kLumR = 0.2125, kLumG = 0.7154, kLumB = 0.0721;

// Colour bands and alpha of an image (alpha is null when there is none).
struct Split {
    vips::VImage colour;
    vips::VImage alpha;
};
Split split(const vips::VImage& img);
vips::VImage join(const vips::VImage& colour, const vips::VImage& alpha);

// The full value of an image's samples: 65535 for 16 bits, else 255. The filters scale their
// 0..255 constants by it, so 16-bit pictures keep their 16 bits.
double fullOf(const vips::VImage& img);
// Rounds to the nearest value, clips to the range of like's samples and casts to them (8 or 16
// bits), with the interpretation vips expects for that depth.
vips::VImage toFormatOf(const vips::VImage& img, const vips::VImage& like);

// The same image as 3-band RGB (plus alpha), converted through its own profile (asRGB): grey
// and CMYK with a profile come out in sRGB, labelled so; untagged grey is spread over three
// bands and stays untagged; untagged CMYK goes through vips' built-in profile.
CIImage asRgb(const CIImage& in);
bool isGrey(const vips::VImage& img);

// Applies the same tone curve f (0..1 -> 0..1) to every colour band, as a table of 256 or 65536
// entries by the depth; alpha is kept.
vips::VImage applyCurve(const vips::VImage& img, const std::function<double(double)>& f);
// Applies one curve per band of a 3-band colour image (plus alpha).
vips::VImage applyCurves(const vips::VImage& img, const std::array<std::function<double(double)>, 3>& f);

// Mixes the colour bands of an RGB(A) image with a 3x3 matrix; alpha is kept.
vips::VImage recombRgb(const vips::VImage& img, const Matrix3& m);
// Saturation matrix around the Rec. 709 luma: 0 grey, 1 identity.
Matrix3 saturationMatrix(double s);
Matrix3 multiply(const Matrix3& a, const Matrix3& b);

// Luma of the colour bands as one float band, in the image's own units (0..255 or 0..65535).
vips::VImage lumaFloat(const vips::VImage& colour);

// Runs f on the float colour bands of an image premultiplied by its alpha, so neighbourhood
// filters do not bleed the colour of transparent pixels; then unpremultiplies and returns the
// input's depth.
vips::VImage neighbourhood(const vips::VImage& img,
                           const std::function<vips::VImage(const vips::VImage&)>& f);

// A Gaussian blur in float precision; sigma <= 0 returns the input.
vips::VImage blurFloat(const vips::VImage& img, double sigma);

// Sobel gradient magnitude of a float image, per band, in the input's units.
vips::VImage gradientMagnitude(const vips::VImage& img);

// The guard every filter's outputImage runs its work in: a null input or a vips error comes
// back as a failed CIImage that names the filter.
CIImage guarded(const char* filter, const CIImage& in, const std::function<CIImage(const CIImage&)>& work);

} // namespace imaging::ci_detail
