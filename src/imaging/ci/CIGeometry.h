#pragma once
// Geometry filters in filter-chain coordinates (y upwards from the bottom edge), used like
// their Core Image namesakes. outputImage never throws: a null input, a result with nothing
// left, a side outside 1..32767 or a vips failure gives a null CIImage with a message.

#include "imaging/ci/CIFilterDefaults.h"
#include "imaging/ci/CIImage.h"

namespace imaging {

// x' = a x + c y + tx, y' = b x + d y + ty (the platform's affine transform layout).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    // Applies a translation before this transform, as the platform's translate does.
    void translate(double x, double y) {
        tx += a * x + c * y;
        ty += b * x + d * y;
    }
    bool isTranslation() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

// Keeps the part of the image inside inputRectangle; the extent becomes the intersection.
class CICrop {
public:
    CIImage inputImage;
    CIRect inputRectangle{ci_defaults::Crop::inputRectangleX, ci_defaults::Crop::inputRectangleY,
                          ci_defaults::Crop::inputRectangleW, ci_defaults::Crop::inputRectangleH};
    CIImage outputImage() const;
};

// Moves the image by inputTransform. A whole-pixel translation only moves the extent; any
// other transform resamples (bilinear), transparent (or black without alpha) outside.
class CIAffineTransform {
public:
    CIImage inputImage;
    AffineTransform inputTransform;
    CIImage outputImage() const;
};

// Lanczos resampling by inputScale vertically and inputScale * inputAspectRatio horizontally.
class CILanczosScaleTransform {
public:
    CIImage inputImage;
    double inputScale = ci_defaults::LanczosScaleTransform::inputScale;
    double inputAspectRatio = ci_defaults::LanczosScaleTransform::inputAspectRatio;
    CIImage outputImage() const;
};

} // namespace imaging
