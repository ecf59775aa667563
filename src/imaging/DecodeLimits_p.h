#pragma once
// Internal: the largest picture any reader decodes.

#include <QtGlobal>

namespace imaging::detail {

constexpr int kMaxSide = 32767;
// About 2 GB of RGBA: far beyond any photo, well short of what would take the machine down.
constexpr qint64 kMaxPixels = qint64(1) << 29;

inline bool decodableSize(qint64 width, qint64 height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

} // namespace imaging::detail
