#include "imaging/FileSniff_p.h"
#include "imaging/PropertyKeys.h"

#include <QFile>

#include <QtEndian>
#include <algorithm>

namespace imaging::detail {

namespace {

quint16 be16(const char* p) {
    return qFromBigEndian<quint16>(p);
}
quint32 be32(const char* p) {
    return qFromBigEndian<quint32>(p);
}

bool isPict(const QByteArray& head) {
    // A PICT file has a 512-byte header nobody reads, then size (2), frame (8) and the version
    // opcode: 0x1101 for version 1, 0x0011 0x02FF for version 2. Some tools omit the header.
    for (int base : {512, 0}) {
        if (head.size() < base + 14) continue;
        const char* p = head.constData() + base + 10;
        if ((be16(p) == 0x1101) || (be16(p) == 0x0011 && be16(p + 2) == 0x02FF)) {
            const char* r = head.constData() + base + 2;
            const qint16 top = qint16(be16(r)), left = qint16(be16(r + 2));
            const qint16 bottom = qint16(be16(r + 4)), right = qint16(be16(r + 6));
            if (bottom > top && right > left) return true;
        }
    }
    return false;
}

bool isTga(const QByteArray& head, const QString& path) {
    // TGA has no signature at the front; version 2 files end in "TRUEVISION-XFILE.\0".
    QFile f(path);
    if (f.open(QIODevice::ReadOnly) && f.size() >= 26 && f.seek(f.size() - 18) &&
        f.read(18) == QByteArray("TRUEVISION-XFILE.\0", 18))
        return true;
    if (head.size() < 18) return false;
    const auto u = [&](int i) { return quint8(head[i]); };
    const int colorMapType = u(1), imageType = u(2), depth = u(16);
    const int width = u(12) | (u(13) << 8), height = u(14) | (u(15) << 8);
    const bool typeOk = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 ||
                        imageType == 10 || imageType == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const bool mapOk = colorMapType == 0 || (colorMapType == 1 && (imageType == 1 || imageType == 9));
    return typeOk && depthOk && mapOk && width > 0 && height > 0 && (u(17) & 0xC0) == 0;
}

} // namespace

QByteArray readHead(const QString& path, qint64 max) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.read(max);
}

QString inProcessLoader(const QByteArray& head) {
    const auto at = [&](int i) { return i < head.size() ? quint8(head[i]) : -1; };
    if (at(0) == 0xFF && at(1) == 0xD8) return QStringLiteral("jpegload");
    if (head.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8))) return QStringLiteral("pngload");
    // Classic and big TIFF, in either byte order.
    for (const char* magic : {"II*\0", "MM\0*", "II+\0", "MM\0+"})
        if (head.startsWith(QByteArray(magic, 4))) return QStringLiteral("tiffload");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return QStringLiteral("gifload");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return QStringLiteral("webpload");
    return {};
}

QString typeForLoader(const QString& nickname, const QByteArray& head, const QString& path) {
    if (nickname.startsWith(QLatin1String("jpegload"))) return Type::JPEG;
    if (nickname.startsWith(QLatin1String("pngload"))) return Type::PNG;
    if (nickname.startsWith(QLatin1String("tiffload"))) return Type::TIFF;
    if (nickname.startsWith(QLatin1String("gifload"))) return Type::GIF;
    if (nickname.startsWith(QLatin1String("jp2kload"))) return Type::JPEG2000;
    if (nickname.startsWith(QLatin1String("webpload"))) return Type::WebP;
    if (nickname.startsWith(QLatin1String("heifload"))) return Type::HEIF;
    if (nickname.startsWith(QLatin1String("pdfload"))) return Type::PDF;
    if (nickname.startsWith(QLatin1String("magickload"))) {
        // ImageMagick takes almost anything; only the formats we route through it count.
        if (head.startsWith("BM") && head.size() >= 26) return Type::BMP;
        if (head.startsWith("8BPS")) return Type::PSD;
        if (isPict(head)) return Type::PICT;
        if (isTga(head, path)) return Type::TGA;
        return {};
    }
    if (nickname.startsWith(QLatin1String("ppmload"))) return QStringLiteral("public.pbm");
    if (nickname.startsWith(QLatin1String("svgload"))) return QStringLiteral("public.svg-image");
    if (nickname.startsWith(QLatin1String("radload"))) return QStringLiteral("public.radiance");
    if (nickname.startsWith(QLatin1String("openexrload"))) return QStringLiteral("com.ilm.openexr-image");
    if (nickname.startsWith(QLatin1String("jxlload"))) return QStringLiteral("public.jpeg-xl");
    if (nickname.startsWith(QLatin1String("fitsload"))) return QStringLiteral("gov.nasa.fits");
    // CSV and matrix text (and vips' own formats) load as images but are no pictures.
    return {};
}

std::optional<JfifHeader> jfifHeader(const QByteArray& head) {
    // JFIF is an APP0 segment "JFIF\0": version (2), unit (1), X and Y density (2 each). It is
    // meant to follow SOI, but writers put Exif first often enough: walk the segments to SOS.
    if (head.size() < 4 || quint8(head[0]) != 0xFF || quint8(head[1]) != 0xD8) return std::nullopt;
    int i = 2;
    while (i + 4 <= head.size() && quint8(head[i]) == 0xFF) {
        const int marker = quint8(head[i + 1]);
        if (marker == 0xDA || marker == 0xD9) break; // scan data or end: no more headers
        const int len = be16(head.constData() + i + 2);
        if (len < 2) break;
        if (marker == 0xE0 && len >= 16 && i + 4 + 12 <= head.size()) {
            const char* p = head.constData() + i + 4;
            if (QByteArray(p, 5) == QByteArray("JFIF\0", 5)) {
                JfifHeader h;
                h.major = quint8(p[5]);
                h.minor = quint8(p[6]);
                h.unit = quint8(p[7]);
                h.x = be16(p + 8);
                h.y = be16(p + 10);
                return h;
            }
        }
        i += 2 + len;
    }
    return std::nullopt;
}

std::optional<std::pair<qint64, qint64>> pngPixelsPerMeter(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(8) != QByteArray("\x89PNG\r\n\x1a\n", 8)) return std::nullopt;
    // pHYs must come before the first IDAT; walk the chunks up to there, skipping their data.
    for (int guard = 0; guard < 10000; ++guard) {
        const QByteArray h = f.read(8);
        if (h.size() != 8) return std::nullopt;
        const quint32 len = be32(h.constData());
        const QByteArray type = h.mid(4, 4);
        if (type == "IDAT" || type == "IEND") return std::nullopt;
        if (type == "pHYs" && len == 9) {
            const QByteArray d = f.read(9);
            if (d.size() != 9 || d[8] != 1) return std::nullopt; // unit 0: aspect ratio only
            const qint64 x = be32(d.constData()), y = be32(d.constData() + 4);
            if (x == 0 || y == 0) return std::nullopt;
            return std::make_pair(x, y);
        }
        if (!f.seek(f.pos() + qint64(len) + 4)) return std::nullopt;
    }
    return std::nullopt;
}

std::optional<Density> bmpDensity(const QByteArray& head) {
    // BITMAPINFOHEADER and later carry pixels per metre at offsets 38 and 42; 0 means unset.
    if (head.size() < 46 || !head.startsWith("BM")) return std::nullopt;
    const quint32 infoSize = qFromLittleEndian<quint32>(head.constData() + 14);
    if (infoSize < 40) return std::nullopt;
    const qint32 x = qFromLittleEndian<qint32>(head.constData() + 38);
    const qint32 y = qFromLittleEndian<qint32>(head.constData() + 42);
    if (x <= 0 || y <= 0) return std::nullopt;
    return Density{x * 0.0254, y * 0.0254};
}

std::optional<Density> psdDensity(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray header = f.read(26);
    if (header.size() != 26 || !header.startsWith("8BPS")) return std::nullopt;
    QByteArray l = f.read(4); // colour mode data
    if (l.size() != 4 || !f.seek(f.pos() + be32(l.constData()))) return std::nullopt;
    l = f.read(4);
    if (l.size() != 4) return std::nullopt;
    const qint64 end = f.pos() + be32(l.constData());
    // Image resources: "8BIM", id (2), padded Pascal name, size (4), data padded to even.
    while (f.pos() + 12 <= end) {
        const QByteArray r = f.read(6);
        if (r.size() != 6 || !r.startsWith("8BIM")) return std::nullopt;
        const quint16 id = be16(r.constData() + 4);
        QByteArray n = f.read(1);
        if (n.size() != 1) return std::nullopt;
        const int nameLen = quint8(n[0]);
        if (!f.seek(f.pos() + nameLen + ((nameLen + 1) % 2))) return std::nullopt;
        l = f.read(4);
        if (l.size() != 4) return std::nullopt;
        const quint32 size = be32(l.constData());
        if (id == 0x03ED && size >= 16) {
            const QByteArray d = f.read(16);
            if (d.size() != 16) return std::nullopt;
            // Fixed 16.16 densities; unit 1 per inch, 2 per cm (the value still stored per inch).
            const double x = be32(d.constData()) / 65536.0;
            const double y = be32(d.constData() + 8) / 65536.0;
            if (x <= 0 || y <= 0) return std::nullopt;
            return Density{x, y};
        }
        if (!f.seek(f.pos() + size + (size % 2))) return std::nullopt;
    }
    return std::nullopt;
}

bool psdLooksComplete(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray h = f.read(26);
    if (h.size() != 26 || !h.startsWith("8BPS")) return false;
    const bool big = be16(h.constData() + 4) == 2; // PSB: longer lengths
    const qint64 channels = be16(h.constData() + 12);
    const qint64 height = be32(h.constData() + 14), width = be32(h.constData() + 18);
    const qint64 depth = be16(h.constData() + 22);
    const auto skipSection = [&](int lengthBytes) {
        const QByteArray l = f.read(lengthBytes);
        if (l.size() != lengthBytes) return false;
        const qint64 len = lengthBytes == 8 ? (qint64(be32(l.constData())) << 32) | be32(l.constData() + 4)
                                            : qint64(be32(l.constData()));
        return f.seek(f.pos() + len) && f.pos() <= f.size();
    };
    // Colour mode data, image resources, layer and mask information.
    if (!skipSection(4) || !skipSection(4) || !skipSection(big ? 8 : 4)) return false;
    const QByteArray c = f.read(2);
    if (c.size() != 2) return false;
    const int compression = be16(c.constData());
    const qint64 rows = channels * height;
    qint64 need = 0;
    if (compression == 0) {
        need = rows * ((width * depth + 7) / 8);
    } else if (compression == 1) {
        // A byte count per row, then the rows.
        const int countBytes = big ? 4 : 2;
        if (rows > (f.size() - f.pos()) / countBytes) return false;
        const QByteArray counts = f.read(rows * countBytes);
        if (counts.size() != rows * countBytes) return false;
        for (qint64 r = 0; r < rows; ++r)
            need += big ? be32(counts.constData() + r * 4) : be16(counts.constData() + r * 2);
    } else {
        return true; // zip-compressed data carries no length to check against
    }
    return f.size() - f.pos() >= need;
}

namespace {

// Walks the chunks: complete when the IEND chunk is reached inside the file.
bool pngLooksComplete(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(8)) return false;
    while (true) {
        const QByteArray h = f.read(8);
        if (h.size() != 8) return false;
        if (h.mid(4, 4) == "IEND") return true;
        const qint64 next = f.pos() + qint64(be32(h.constData())) + 4; // data, then the CRC
        if (next > f.size() || !f.seek(next)) return false;
    }
}

// Complete when the end-of-image marker follows the first top-level scan. (Entropy-coded data
// never holds FF D9; the Exif thumbnail's own marker lies inside APP1, before the scan. Data that
// some phones append after the marker does not matter.)
bool jpegLooksComplete(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 size = f.size();
    const uchar* data = f.map(0, size);
    if (!data) return true; // cannot tell: the decoder decides
    qint64 pos = 2;
    qint64 scan = -1;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF) return true; // not a marker where one belongs: the decoder decides
        const uchar marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos; // fill byte
            continue;
        }
        if (marker == 0xDA) {
            scan = pos;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9)) {
            pos += 2;
            continue;
        }
        pos += 2 + ((qint64(data[pos + 2]) << 8) | data[pos + 3]);
    }
    if (scan < 0) return false; // the file ends before its image data
    const QByteArrayView rest(reinterpret_cast<const char*>(data + scan), size - scan);
    // From the end, where the end marker normally is: no need to read the whole file.
    return rest.lastIndexOf(QByteArrayView("\xFF\xD9", 2)) >= 0;
}

} // namespace

bool looksComplete(const QString& type, const QString& path) {
    // Decoders report a cut-off PNG or JPEG only as a warning, and not always.
    if (type == QLatin1String("public.png")) return pngLooksComplete(path);
    if (type == QLatin1String("public.jpeg")) return jpegLooksComplete(path);
    if (type == QLatin1String("com.adobe.photoshop-image")) return psdLooksComplete(path);
    return true;
}

} // namespace imaging::detail
