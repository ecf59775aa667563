#pragma once
// Shared plumbing of the picture operations: the side limits and the one place where library
// exceptions become a readable message. Internal to src/imaging/ops.

#include <QString>

#include <vips/vips8>

#include <exception>
#include <optional>

namespace imaging::ops {

// Pictures have sides of 1..32767 pixels; anything else is refused before allocating.
constexpr int kMaxSide = 32767;

inline bool sideInRange(long long side) {
    return side >= 1 && side <= kMaxSide;
}

inline QString sizeError(long long w, long long h) {
    return QStringLiteral("Width/Height needs to be in the range 1-32767 (asked %1 x %2)").arg(w).arg(h);
}

// Runs fn, which builds a vips image; a vips or std exception becomes *error and nullopt.
// vips evaluates lazily: errors that only show when pixels are computed surface at the final
// write or read, which reports them the same way.
template <typename Fn> std::optional<vips::VImage> guarded(Fn&& fn, QString* error) {
    try {
        return fn();
    } catch (const vips::VError& e) {
        if (error) *error = QString::fromUtf8(e.what()).trimmed();
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what()).trimmed();
    }
    return std::nullopt;
}

// Splits off an alpha band: colour bands in `colour`, alpha (or a null image) in `alpha`.
inline void splitAlpha(const vips::VImage& in, vips::VImage& colour, vips::VImage& alpha) {
    if (in.has_alpha()) {
        colour = in.extract_band(0, vips::VImage::option()->set("n", in.bands() - 1));
        alpha = in.extract_band(in.bands() - 1);
    } else {
        colour = in;
        alpha = vips::VImage();
    }
}

// An image that owns a copy of the bytes. (copy_memory() of a wrapped buffer keeps pointing at
// it, so the image would outlive the caller's buffer.) Throws vips::VError.
inline vips::VImage imageFromMemoryCopy(const void* data, size_t size, int width, int height, int bands,
                                        VipsBandFormat format) {
    VipsImage* raw = vips_image_new_from_memory_copy(data, size, width, height, bands, format);
    if (!raw) throw vips::VError();
    return vips::VImage(raw);
}

} // namespace imaging::ops
