/*
 * Turns, mirrors and uprights vips images. Each operation that builds a new image checks the sides
 * first and runs its vips calls inside ops::guarded. rotateByAngle hands multiples of 90 degrees
 * to quarterTurn and resamples for other angles. rotatedFrameSize sends a blank image through that
 * same path, so its answer follows the same choice between exact and filtered turns.
 */
#include "imaging/ops/Turn.h"

#include "imaging/Image.h"
#include "imaging/ops/ColorModel.h"
#include "imaging/ops/OpSupport.h"

#include <cmath>

namespace imaging {

namespace {

vips::VImage rotQuarters(const vips::VImage& in, int quarters) {
    // C++ keeps the sign in %, hence the second step: -1 gives -1, then 3, which is D270, one
    // quarter counterclockwise.
    switch (((quarters % 4) + 4) % 4) {
    case 1:
        return in.rot(VIPS_ANGLE_D90); // vips' D90 is clockwise on screen
    case 2:
        return in.rot(VIPS_ANGLE_D180);
    case 3:
        return in.rot(VIPS_ANGLE_D270);
    default:
        return in.copy();
    }
}

bool checkSides(const vips::VImage& in, QString* error) {
    if (ops::sideInRange(in.width()) && ops::sideInRange(in.height())) return true;
    if (error) *error = ops::sizeError(in.width(), in.height());
    return false;
}

} // namespace

std::optional<vips::VImage> quarterTurn(const vips::VImage& in, int quarters, QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded([&] { return rotQuarters(in, quarters); }, error);
}

std::optional<vips::VImage> rotateByAngle(const vips::VImage& in, double degrees,
                                          const std::vector<double>& background, QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    if (!std::isfinite(degrees)) {
        if (error) *error = QStringLiteral("The rotation angle is not a number");
        return std::nullopt;
    }
    const double turns = degrees / 90.0;
    // The tolerance absorbs rounding in angles that were computed. fmod brings the count within
    // -3..3 before the cast, so a huge angle cannot overflow int; -90 gives -1, which rotQuarters
    // handles. No area is uncovered on this path, so the background plays no part.
    if (std::abs(turns - std::round(turns)) < 1e-9)
        return quarterTurn(in, int(std::fmod(std::round(turns), 4.0)), error);
    return ops::guarded(
        [&] {
            std::vector<double> bg = background;
            // Fits the background to the band count: surplus values are cut, missing ones repeat
            // the last, and an empty list means 0. {255} on an RGB image becomes {255, 255, 255}.
            bg.resize(in.bands(), bg.empty() ? 0.0 : bg.back());
            const bool alpha = in.has_alpha();
            const VipsBandFormat format = in.format();
            vips::VImage src = in;
            if (alpha) {
                // Filter colour weighted by coverage so transparent neighbours leave no fringe;
                // the background is premultiplied alike.
                src = in.premultiply(vips::VImage::option()->set("max_alpha", maxValue(in)));
                // Only the colour values are scaled, by the background's alpha as a fraction. In 8
                // bits {200, 200, 200, 128} becomes about {100.4, 100.4, 100.4, 128}, while {255,
                // 255, 255, 0} becomes all zeros.
                const double a = bg.back() / maxValue(in);
                for (size_t i = 0; i + 1 < bg.size(); ++i)
                    bg[i] *= a;
            }
            // vips turns counterclockwise in its own docs' terms, but with y pointing down a
            // positive vips angle turns clockwise on screen, which is what we want.
            vips::VImage out =
                src.rotate(degrees, vips::VImage::option()
                                        ->set("background", bg)
                                        ->set("interpolate", vips::VInterpolate::new_from_name("bilinear")));
            // Must use the same max_alpha as the premultiply above, or the colours come back at
            // another scale.
            if (alpha) out = out.unpremultiply(vips::VImage::option()->set("max_alpha", maxValue(in)));
            // Rounding comes before the cast, which would otherwise truncate 99.9 to 99.
            out = out.round(VIPS_OPERATION_ROUND_RINT).cast(format);
            return out;
        },
        error);
}

QSize rotatedFrameSize(QSize size, double degrees) {
    ensureVips();
    if (size.isEmpty()) return {};
    // vips builds the frame when the operation is made; a black image has no pixels to compute.
    try {
        QString error;
        // The blank image has one band, so a single background value is enough.
        const auto turned =
            rotateByAngle(vips::VImage::black(size.width(), size.height()), degrees, {255}, &error);
        return turned ? QSize(turned->width(), turned->height()) : QSize();
    } catch (const vips::VError&) {
        // vips collects messages in a shared buffer; clearing it keeps this one out of the next
        // error reported.
        vips_error_clear();
        return {};
    }
}

std::optional<vips::VImage> mirrorHorizontal(const vips::VImage& in, QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded([&] { return in.flip(VIPS_DIRECTION_HORIZONTAL); }, error);
}

std::optional<vips::VImage> mirrorVertical(const vips::VImage& in, QString* error) {
    ensureVips();
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded([&] { return in.flip(VIPS_DIRECTION_VERTICAL); }, error);
}

std::optional<vips::VImage> applyOrientation(const vips::VImage& in, int orientation, QString* error) {
    ensureVips();
    // 1 already means upright. This return comes before the side check, so such images pass
    // through whatever their size.
    if (orientation < 2 || orientation > 8) return in;
    if (!checkSides(in, error)) return std::nullopt;
    return ops::guarded(
        [&] {
            // vips' autorot knows all eight cases, mirrored ones included; it reads the field.
            vips::VImage tagged = in.copy();
            // Written on the copy, and over any tag already there, so autorot follows the argument
            // and not what the image carried.
            tagged.set(VIPS_META_ORIENTATION, orientation);
            vips::VImage out = tagged.autorot();
            // A tag left behind would make a later reader turn the upright pixels again.
            if (out.get_typeof(VIPS_META_ORIENTATION)) out.remove(VIPS_META_ORIENTATION);
            return out;
        },
        error);
}

} // namespace imaging
