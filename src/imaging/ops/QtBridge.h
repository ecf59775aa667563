#pragma once
// Pixel copies between vips images and QImages, for the steps that draw with QPainter.
// Any thread (QImage is safe off the GUI thread). nullopt / null QImage with *error on failure.

#include <QImage>
#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging {

// Any QImage in; 8-bit RGBA (straight alpha) out when it has alpha, else RGB; sRGB interpretation.
std::optional<vips::VImage> vipsFromQImage(const QImage& img, QString* error = nullptr);

// 8- or 16-bit grey, grey+alpha, RGB or RGBA in (16 bits scaled down); ARGB32 premultiplied (alpha) or RGB32 (no alpha) out.
QImage qImageFromVips(const vips::VImage& img, QString* error = nullptr);

} // namespace imaging
