#pragma once
// Turns a picture together with its transparency by an angle in degrees (clockwise for positive
// angles). The result always has an alpha band; the corners a free angle uncovers are fully
// transparent. The engine's image watermark, the live preview and the watermark-position editor
// all turn their watermarks with this. Any thread; the input is never changed.

#include <QImage>
#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging {

// 8-bit RGB(A) or grey(+alpha) in; RGBA (or grey+alpha) out. nullopt with *error on failure.
std::optional<vips::VImage> RotateWithMask(const vips::VImage& picture, double angle,
                                           QString* error = nullptr);

// The same for a QImage (for callers that draw with QPainter): converted once each way.
// A null QImage in, or a failure, gives a null QImage with *error set.
QImage RotateWithMask(const QImage& picture, double angle, QString* error = nullptr);

} // namespace imaging
