#pragma once
// A small camera RAW file as a camera writes it: a DNG with a Bayer mosaic (RGGB), black and
// white level, a colour matrix that mixes the channels, the white balance the camera measured,
// an Orientation, optionally a preview in the first IFD with the mosaic in a sub-IFD, and Exif
// added by exiv2. Four patches of known colour, one per quadrant.

#include <QSize>
#include <QString>

#include <tiffio.h>
#include <vips/vips8>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace fixtures {

using Rgb = std::array<double, 3>;

struct CfaDng {
    int width = 64, height = 48;
    int orientation = 1;
    // Linear sRGB colours of the quadrants: top left, top right, bottom left, bottom right.
    std::array<Rgb, 4> patches{Rgb{0.40, 0.40, 0.40}, Rgb{0.60, 0.15, 0.10}, Rgb{0.10, 0.50, 0.15},
                               Rgb{0.12, 0.20, 0.60}};
    Rgb asShotNeutral{0.5, 1.0, 0.8}; // what a grey card gives the sensor, green = 1
    int black = 256, white = 16383;
    QSize preview;              // a preview in IFD0 when valid
    Rgb previewColour{1, 0, 1}; // its one flat colour (sRGB, 0..1), unlike any patch
    QString make = QStringLiteral("Vantrell");
    QString model = QStringLiteral("Test Camera");

    // What the camera's channels see of linear sRGB: rows sum to 1, so white stays white.
    static constexpr double M[3][3] = {{0.80, 0.15, 0.05}, {0.10, 0.80, 0.10}, {0.05, 0.15, 0.80}};

    Rgb patchAt(int x, int y) const { return patches[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)]; }

    // 8-bit sRGB a faithful decoder gives for a linear colour.
    static std::array<int, 3> expected8(const Rgb& lin) {
        std::array<int, 3> out{};
        for (int c = 0; c < 3; ++c) {
            const double v = lin[c];
            const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            out[c] = int(std::lround(std::clamp(s, 0.0, 1.0) * 255));
        }
        return out;
    }

    bool write(const QString& path) const;
};

// Checking decoded colours: the first three bands at x, y; equal within a tolerance; as text.
// On the 8-bit scale whatever the depth (RAW pictures decode with 16 bits).
inline std::array<int, 3> rgbAt(const vips::VImage& im, int x, int y) {
    const std::vector<double> p = im.getpoint(x, y);
    const double k = im.format() == VIPS_FORMAT_USHORT ? 1.0 / 257.0 : 1.0;
    return {int(std::lround(p[0] * k)), int(std::lround(p[1] * k)), int(std::lround(p[2] * k))};
}
inline bool near(const std::array<int, 3>& a, const std::array<int, 3>& b, int tolerance) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > tolerance) return false;
    return true;
}
inline QString rgbText(const std::array<int, 3>& v) {
    return QStringLiteral("(%1, %2, %3)").arg(v[0]).arg(v[1]).arg(v[2]);
}

namespace detail {

// XYZ (D65) to linear sRGB, the inverse of the matrix raw converters use the other way.
inline void xyzToSrgb(double out[3][3]) {
    const double m[3][3] = {
        {0.412453, 0.357580, 0.180423}, {0.212671, 0.715160, 0.072169}, {0.019334, 0.119193, 0.950227}};
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            out[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
}

} // namespace detail

inline bool CfaDng::write(const QString& path) const {
    TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
    if (!tif) return false;
    bool ok = true;
    const auto set = [&](bool r) { ok = ok && r; };

    // Camera and colour description, in IFD0 as DNG has them.
    const auto describe = [&]() {
        const uint8_t version[4] = {1, 4, 0, 0}, backward[4] = {1, 1, 0, 0};
        set(TIFFSetField(tif, TIFFTAG_DNGVERSION, version));
        set(TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, backward));
        set(TIFFSetField(tif, TIFFTAG_MAKE, make.toLatin1().constData()));
        set(TIFFSetField(tif, TIFFTAG_MODEL, model.toLatin1().constData()));
        set(TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL,
                         (make + QLatin1Char(' ') + model).toLatin1().constData()));
        set(TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(orientation)));
        double toSrgb[3][3];
        detail::xyzToSrgb(toSrgb);
        float colorMatrix[9];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = 0;
                for (int k = 0; k < 3; ++k)
                    v += M[i][k] * toSrgb[k][j];
                colorMatrix[i * 3 + j] = float(v);
            }
        set(TIFFSetField(tif, TIFFTAG_COLORMATRIX1, uint16_t(9), colorMatrix));
        set(TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, uint16_t(21))); // D65
        const float neutral[3] = {float(asShotNeutral[0]), float(asShotNeutral[1]), float(asShotNeutral[2])};
        set(TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, uint16_t(3), neutral));
    };

    if (preview.isValid()) {
        describe();
        set(TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(FILETYPE_REDUCEDIMAGE)));
        set(TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(preview.width())));
        set(TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(preview.height())));
        set(TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8)));
        set(TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3)));
        set(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB)));
        set(TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG)));
        set(TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE)));
        set(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(preview.height())));
        uint64_t subIfd[1] = {0};
        set(TIFFSetField(tif, TIFFTAG_SUBIFD, uint16_t(1), subIfd));
        std::vector<uint8_t> rgb(size_t(preview.width()) * preview.height() * 3);
        for (size_t i = 0; i < rgb.size(); ++i)
            rgb[i] = uint8_t(std::lround(previewColour[i % 3] * 255));
        set(TIFFWriteEncodedStrip(tif, 0, rgb.data(), tmsize_t(rgb.size())) >= 0);
        set(TIFFWriteDirectory(tif));
    } else {
        describe();
    }

    // The mosaic.
    set(TIFFSetField(tif, TIFFTAG_SUBFILETYPE, uint32_t(0)));
    set(TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width)));
    set(TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height)));
    set(TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16)));
    set(TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1)));
    set(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_CFA)));
    set(TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG)));
    set(TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE)));
    set(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height)));
    const uint16_t repeat[2] = {2, 2};
    const uint8_t pattern[4] = {0, 1, 1, 2}; // R G / G B
    set(TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeat));
    set(TIFFSetField(tif, TIFFTAG_CFAPATTERN, uint16_t(4), pattern));
    const uint32_t whiteLevel[1] = {uint32_t(white)};
    const float blackLevel[1] = {float(black)};
    set(TIFFSetField(tif, TIFFTAG_WHITELEVEL, uint16_t(1), whiteLevel));
    set(TIFFSetField(tif, TIFFTAG_BLACKLEVEL, uint16_t(1), blackLevel));
    std::vector<uint16_t> mosaic(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int c = (y % 2 == 0) ? (x % 2 == 0 ? 0 : 1) : (x % 2 == 0 ? 1 : 2);
            const Rgb lin = patchAt(x, y);
            const double cam = M[c][0] * lin[0] + M[c][1] * lin[1] + M[c][2] * lin[2];
            const double v = black + asShotNeutral[c] * cam * (white - black);
            mosaic[size_t(y) * width + x] = uint16_t(std::lround(v));
        }
    set(TIFFWriteEncodedStrip(tif, 0, mosaic.data(), tmsize_t(mosaic.size() * 2)) >= 0);
    set(TIFFWriteDirectory(tif));
    TIFFClose(tif);
    return ok;
}

} // namespace fixtures
