#pragma once
// Fixtures for the reading tests, made on the spot with vips and the command-line tools.

#include "imaging/ColorSpace.h"
#include "imaging/Image.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <utility>

namespace fixtures {

// Runs a tool; its standard output, or a null array when it failed to run, returned non-zero or
// took longer than timeoutMs.
inline QByteArray run(const QString& program, const QStringList& args, int timeoutMs = 60000) {
    QProcess p;
    // The imaging library points ImageMagick at our restrictive policy through the environment;
    // the tools that make fixtures need their own defaults.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& k : env.keys())
        if (k.startsWith(QLatin1String("MAGICK_"))) env.remove(k);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

// Each page's size in points, rounded ("500x375"), in page order, from pdfinfo.
inline QStringList pdfPageSizes(const QString& pdf) {
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {"-f", "1", "-l", "999", pdf}));
    QStringList sizes;
    const QRegularExpression re(QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        sizes << QStringLiteral("%1x%2")
                     .arg(qRound(m.captured(1).toDouble()))
                     .arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

// A colour gradient of the given size: every pixel known, no two rows alike.
inline vips::VImage gradient(int w, int h, int bands = 3) {
    imaging::ensureVips();
    vips::VImage xy = vips::VImage::xyz(w, h);
    vips::VImage x = xy[0] * (255.0 / std::max(1, w - 1));
    vips::VImage y = xy[1] * (255.0 / std::max(1, h - 1));
    vips::VImage im = x.bandjoin(y).bandjoin((x + y) / 2.0);
    if (bands == 1) im = x;
    if (bands == 4) im = im.bandjoin(y);
    im = im.cast(VIPS_FORMAT_UCHAR);
    return im.copy(vips::VImage::option()->set("interpretation", bands <= 2 ? VIPS_INTERPRETATION_B_W
                                                                            : VIPS_INTERPRETATION_sRGB));
}

// Smooth colour with fine noise on top: resamples and compresses like a photograph, and no two
// neighbours are alike.
inline vips::VImage photoLike(int w, int h, double noise = 6.0) {
    vips::VImage grain = vips::VImage::gaussnoise(w, h, vips::VImage::option()->set("sigma", noise));
    vips::VImage im = gradient(w, h).cast(VIPS_FORMAT_FLOAT) * 0.8 + 25 + grain;
    return im.cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

inline vips::VImage withProfile(const vips::VImage& im, const QByteArray& icc) {
    vips::VImage out = im.copy();
    vips_image_set_blob_copy(out.get_image(), VIPS_META_ICC_NAME, icc.constData(), size_t(icc.size()));
    return out;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The PNG without its pHYs chunk (vips always writes one).
inline QByteArray pngWithoutPhys(const QByteArray& png) {
    QByteArray out = png.left(8);
    int i = 8;
    while (i + 12 <= png.size()) {
        const int len = int(qFromBigEndian<quint32>(png.constData() + i));
        if (png.mid(i + 4, 4) != "pHYs") out += png.mid(i, len + 12);
        i += len + 12;
    }
    return out;
}

// The JPEG fixture of the reading tests: sRGB profile, then Exif/GPS/IPTC added by exiv2 itself.
inline bool taggedJpeg(const QString& path) {
    vips::VImage im = withProfile(gradient(64, 48), imaging::ColorSpace::sRGB().icc());
    im.jpegsave(path.toUtf8().constData());
    return !run(QStringLiteral("exiv2"),
                {QStringLiteral("-M"),
                 QStringLiteral("set Exif.Photo.DateTimeOriginal 2014:03:05 15:04:05"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.Image.XResolution 300/1"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.Image.YResolution 300/1"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.Image.ResolutionUnit 2"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.Image.Make Vantrell Cam"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.GPSInfo.GPSLatitudeRef N"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.GPSInfo.GPSLatitude 52/1 30/1 36/1"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.GPSInfo.GPSLongitudeRef W"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Exif.GPSInfo.GPSLongitude 13/1 24/1 0/1"),
                 QStringLiteral("-M"),
                 QStringLiteral("add Iptc.Application2.Keywords beach"),
                 QStringLiteral("-M"),
                 QStringLiteral("add Iptc.Application2.Keywords sunset"),
                 QStringLiteral("-M"),
                 QStringLiteral("set Iptc.Application2.City Lisbon"),
                 path})
                .isNull();
}

// A camera's JPEG: a photo-like picture in sRGB, stored with the given Orientation, with the
// maker, the model, the date taken and a thumbnail in its Exif (exiv2 writes them, as cameras do,
// in the first segment). False when a tool failed.
inline bool cameraJpeg(const QString& path, int w, int h, int orientation = 1) {
    vips::VImage im = withProfile(photoLike(w, h, 10.0), imaging::ColorSpace::sRGB().icc());
    im.set("orientation", orientation);
    im.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 90));
    const QString thumb = QString(path).replace(QRegularExpression("\\.[^.]*$"), "-thumb.jpg");
    vips::VImage::thumbnail(path.toUtf8().constData(), 160, vips::VImage::option()->set("no_rotate", true))
        .jpegsave(thumb.toUtf8().constData());
    const bool tagged =
        !run(QStringLiteral("exiv2"),
             {QStringLiteral("-M"), QStringLiteral("set Exif.Image.Make Canon"), QStringLiteral("-M"),
              QStringLiteral("set Exif.Image.Model Canon EOS 80D"), QStringLiteral("-M"),
              QStringLiteral("set Exif.Photo.DateTimeOriginal 2019:07:14 18:03:22"), QStringLiteral("-it"),
              path})
             .isNull();
    QFile::remove(thumb);
    return tagged;
}

// Where a JPEG's first scan's entropy-coded data starts and where its end marker stands, found by
// walking its segments; {-1, -1} when the walk does not get there.
inline std::pair<qsizetype, qsizetype> jpegScanData(const QByteArray& jpeg) {
    const auto u = [&](qsizetype i) { return qsizetype(uchar(jpeg[i])); };
    qsizetype pos = 2;
    while (pos + 4 <= jpeg.size() && u(pos) == 0xFF && u(pos + 1) != 0xDA)
        pos += 2 + ((u(pos + 2) << 8) | u(pos + 3));
    if (pos + 4 > jpeg.size() || u(pos) != 0xFF) return {-1, -1};
    const qsizetype data = pos + 2 + ((u(pos + 2) << 8) | u(pos + 3));
    return {data, jpeg.indexOf(QByteArrayView("\xFF\xD9", 2), data)};
}

// The JPEG as a copy that broke off leaves it: cut half way through its entropy-coded data. With
// padded, 16 zero bytes stand between its first two segments, as some cameras' firmware writes
// them: decoders skip them, a walk of the segments stops there. Empty when the JPEG has no scan.
inline QByteArray cutInItsPictureData(const QByteArray& jpeg, bool padded) {
    const auto [data, end] = jpegScanData(jpeg);
    if (data < 0 || end < 0) return {};
    QByteArray cut = jpeg.left(data + (end - data) / 2);
    if (padded) cut.insert(4 + ((qsizetype(uchar(jpeg[4])) << 8) | uchar(jpeg[5])), QByteArray(16, '\0'));
    return cut;
}

} // namespace fixtures
