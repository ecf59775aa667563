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

} // namespace fixtures
