#pragma once
// Internal: what the file's own bytes say where vips' header does not tell us: the type behind
// ImageMagick's catch-all loader, and whether a density is really stored (vips reports 72 DPI for
// files without one). Each reader looks at a bounded part of the file; none throws.

#include <QByteArray>
#include <QString>

#include <optional>

namespace imaging::detail {

struct Density {
    double x = 0, y = 0; // dots per inch
};

struct JfifHeader {
    int unit = 0; // 0 aspect ratio only, 1 per inch, 2 per cm
    int x = 0, y = 0;
    int major = 1, minor = 1;
};

// The first bytes of the file (enough for every signature below).
QByteArray readHead(const QString& path, qint64 max = 4096);

// The loaders of the formats decoded in this process; every other format is decoded in the
// decoder helper.
inline constexpr const char* kInProcessLoaders[] = {"jpegload", "pngload", "tiffload", "gifload", "webpload"};

// The vips loader for the formats decoded in this process (JPEG, PNG, TIFF, GIF, WebP), by the
// signature their loaders themselves test: "jpegload", "pngload", ... Empty for every other file,
// whose loader only the decoder helper may look for (vips' own search runs every loader's test on
// the file, and some of those never return).
QString inProcessLoader(const QByteArray& head);

// Type identifier for a vips loader nickname ("jpegload"...); for magickload the signature
// decides (BMP, PSD, PICT, TGA). Empty when the file is not a picture we take.
QString typeForLoader(const QString& nickname, const QByteArray& head, const QString& path);

std::optional<JfifHeader> jfifHeader(const QByteArray& head);
// pHYs in pixels per metre when its unit is the metre.
std::optional<std::pair<qint64, qint64>> pngPixelsPerMeter(const QString& path);
std::optional<Density> bmpDensity(const QByteArray& head);
std::optional<Density> psdDensity(const QString& path);
// False when the file ends before the image data its header announces (ImageMagick reads a cut-off
// PSD with a mere warning).
bool psdLooksComplete(const QString& path);
// False when a PNG, JPEG or PSD file plainly ends early (no end marker, data shorter than its
// header says); true for every other type.
bool looksComplete(const QString& typeIdentifier, const QString& path);

} // namespace imaging::detail
