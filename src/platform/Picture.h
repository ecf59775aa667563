#pragma once
// The framework's picture: a QImage with the framework's two constructors and side limits.
// A plain value like QImage (implicitly shared); one thread at a time. Draw on it through
// Graphics (Graphics.h), and do not copy it while a Graphics is open on it.

#include <QImage>

#include <stdexcept>

namespace platform {

// Raised for a side outside 1..32767.
class OutOfBoundsException : public std::out_of_range {
public:
    OutOfBoundsException();
};

class Picture : public QImage {
public:
    static constexpr int kMaxSide = 32767;

    // A null picture (no pixels).
    Picture() = default;
    // With alpha channel (ARGB32 premultiplied), fully transparent.
    Picture(int width, int height);
    // depth 32: no alpha channel (RGB32), white. Any other depth behaves as Picture(width, height).
    Picture(int width, int height, int depth);
    // Wraps an existing image as it is (no checks, no conversion).
    explicit Picture(const QImage& image) : QImage(image) {}

    static bool validSides(int width, int height) {
        return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
    }
};

} // namespace platform
