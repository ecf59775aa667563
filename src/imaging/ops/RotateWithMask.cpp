#include "imaging/ops/RotateWithMask.h"

#include "imaging/Image.h"
#include "imaging/ops/OpSupport.h"
#include "imaging/ops/QtBridge.h"
#include "imaging/ops/Turn.h"

namespace imaging {

std::optional<vips::VImage> RotateWithMask(const vips::VImage& picture, double angle, QString* error) {
    ensureVips();
    if (!ops::sideInRange(picture.width()) || !ops::sideInRange(picture.height())) {
        if (error) *error = ops::sizeError(picture.width(), picture.height());
        return std::nullopt;
    }
    // A picture without a mask gets an opaque one first, so the turn can make corners clear.
    auto withAlpha = ops::guarded(
        [&] {
            if (picture.has_alpha()) return picture;
            return picture.bandjoin_const({255.0});
        },
        error);
    if (!withAlpha) return std::nullopt;
    // White, fully transparent where nothing of the picture falls.
    const std::vector<double> clearWhite(withAlpha->bands() - 1, 255.0);
    std::vector<double> bg = clearWhite;
    bg.push_back(0.0);
    return rotateByAngle(*withAlpha, angle, bg, error);
}

QImage RotateWithMask(const QImage& picture, double angle, QString* error) {
    if (picture.isNull()) {
        if (error) *error = QStringLiteral("No picture to turn");
        return {};
    }
    auto in = vipsFromQImage(picture, error);
    if (!in) return {};
    auto out = RotateWithMask(*in, angle, error);
    if (!out) return {};
    return qImageFromVips(*out, error);
}

} // namespace imaging
