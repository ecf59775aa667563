#pragma once
// Fixtures of the live-preview tests: a camera-like photo (JPEG with an Adobe RGB-like profile,
// an Exif original date, 300 DPI and, for the portrait, an Orientation tag that turns its stored
// frame), a PNG watermark with soft alpha, and the engine's output of a file for comparison.

#include "engine/ConvertFile.h"
#include "imaging/ProfileFixtures.h"
#include "imaging/SourceFixtures.h"
#include "imaging/UprightDecode.h"
#include "imaging/ops/Stretch.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <QtTest>

#include <vips/vips8>

#include <algorithm>
#include <cmath>

namespace previewtest {

// Smooth colour with structure at several scales and hard edges: it resamples, sharpens and
// levels like a photograph, and a wrong turn, crop or scale shows.
inline vips::VImage photoPixels(int w, int h) {
    imaging::ensureVips();
    using vips::VImage;
    VImage xy = VImage::xyz(w, h);
    VImage x = xy[0], y = xy[1];
    // vips' sin and cos take degrees.
    VImage r = (x * 1.6).sin() * (y * 1.1).cos() * 80.0 + 120.0;
    VImage g = x * (170.0 / w) + 40.0;
    VImage b = y * (-140.0 / h) + 200.0 + ((x + y) * 3.4).sin() * 25.0;
    VImage im = r.bandjoin(g).bandjoin(b);
    im = im + VImage::gaussnoise(w, h, VImage::option()->set("mean", 0.0)->set("sigma", 5.0));
    im = im.cast(VIPS_FORMAT_UCHAR).copy_memory();
    // A dark block and a light bar: edges for the sharpening and edge filters, and a corner that
    // tells a turn or a mirror.
    im.draw_rect({30, 30, 60}, w / 10, h / 8, w / 4, h / 5, VImage::option()->set("fill", true));
    im.draw_rect({235, 230, 210}, w / 2, h * 3 / 5, w / 3, h / 12, VImage::option()->set("fill", true));
    return im.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// A JPEG of w x h stored pixels as a camera writes it; with orientation 6 a viewer shows it
// turned a quarter clockwise (h x w).
inline QString photoJpeg(const QString& path, int w, int h, int orientation = 1) {
    vips::VImage im = fixtures::withProfile(photoPixels(w, h), profiles::adobeLike());
    im.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 95));
    const QByteArray ok = fixtures::run(
        QStringLiteral("exiv2"), {"-M", "set Exif.Photo.DateTimeOriginal 2019:07:14 18:32:05", "-M",
                                  "set Exif.Image.XResolution 300/1", "-M",
                                  "set Exif.Image.YResolution 300/1", "-M", "set Exif.Image.ResolutionUnit 2",
                                  "-M", QStringLiteral("set Exif.Image.Orientation %1").arg(orientation),
                                  "-M", "set Exif.Image.Make Vantrell Cam", path});
    return ok.isNull() ? QString() : path;
}

// A logo with soft alpha: an orange disc fading out at its rim, a dark square inside.
inline QString watermarkPng(const QString& path, int w = 240, int h = 150) {
    using vips::VImage;
    VImage xy = VImage::xyz(w, h);
    VImage dx = xy[0] - w / 2.0, dy = (xy[1] - h / 2.0) * (double(w) / h);
    VImage d = (dx * dx + dy * dy).pow(0.5) / (w / 2.0);
    VImage alpha = (1.0 - d) * 400.0;
    VImage colour =
        VImage::black(w, h, VImage::option()->set("bands", 3)) + std::vector<double>{250, 140, 30};
    VImage im = colour.bandjoin(alpha).cast(VIPS_FORMAT_UCHAR).copy_memory();
    im.draw_rect({20, 20, 20, 255}, w * 2 / 5, h * 2 / 5, w / 5, h / 5, VImage::option()->set("fill", true));
    im.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(path.toUtf8().constData());
    return path;
}

// The engine's TIFF output of source with the settings (lossless, so only the steps differ).
inline QString engineOutput(engine::EngineSettings s, const engine::FileContext& ctxIn, const QString& source,
                            const QString& folder, QString* reason = nullptr) {
    s.encodeFormat = 3;
    engine::FileContext ctx = ctxIn;
    ctx.outputFolder = folder;
    QDir().mkpath(folder);
    const engine::FileResult r = engine::convertToFile(s, ctx, source, ".tif", "public.tiff");
    if (reason) *reason = r.reason;
    return r.ok ? r.output : QString();
}

// A file's picture scaled to size as the preview scales its own, seen in sRGB.
inline QImage scaledScreenImage(const QString& path, QSize size, QSize* own = nullptr) {
    QString error;
    auto pic = imaging::loadUpright(path, {}, &error);
    if (!pic) return {};
    if (own) *own = QSize(pic->image.width(), pic->image.height());
    auto px = imaging::stretch(pic->image.pixels(), size.width(), size.height(), &error);
    if (!px) return {};
    return imaging::screenImage(pic->image.withPixels(*px), &error).convertToFormat(QImage::Format_RGB32);
}

struct Difference {
    double mean = 0;       // mean absolute difference per channel, in levels of 255
    double far = 0;        // fraction of pixels with a channel more than `threshold` apart
    QPoint first{-1, -1};  // the first such pixel
    double worstBlock = 0; // the largest mean difference of an 8 x 8 block: a local fault shows
    QPoint block{-1, -1};  // that block's top-left pixel
};

inline Difference difference(const QImage& a0, const QImage& b0, int threshold) {
    const QImage a = a0.convertToFormat(QImage::Format_RGB32), b = b0.convertToFormat(QImage::Format_RGB32);
    Difference d;
    if (a.size() != b.size() || a.isNull()) {
        d.mean = d.far = 1e9;
        return d;
    }
    double sum = 0;
    long long far = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int dr = std::abs(qRed(pa[x]) - qRed(pb[x])), dg = std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                      db = std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            sum += dr + dg + db;
            if (std::max({dr, dg, db}) > threshold) {
                if (!far) d.first = QPoint(x, y);
                ++far;
            }
        }
    }
    const double n = double(a.width()) * a.height();
    d.mean = sum / (3 * n);
    d.far = far / n;
    constexpr int B = 8;
    for (int by = 0; by + B <= a.height(); by += B)
        for (int bx = 0; bx + B <= a.width(); bx += B) {
            double blockSum = 0;
            for (int y = by; y < by + B; ++y) {
                const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
                const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
                for (int x = bx; x < bx + B; ++x)
                    blockSum += std::abs(qRed(pa[x]) - qRed(pb[x])) +
                                std::abs(qGreen(pa[x]) - qGreen(pb[x])) +
                                std::abs(qBlue(pa[x]) - qBlue(pb[x]));
            }
            const double m = blockSum / (3 * B * B);
            if (m > d.worstBlock) {
                d.worstBlock = m;
                d.block = QPoint(bx, by);
            }
        }
    return d;
}

// Writes both pictures next to the test's build folder, for a look when a comparison fails.
inline void keepForInspection(const QString& name, const QImage& preview, const QImage& engine) {
    const QString dir = qEnvironmentVariable("VANTRELL_BINARY_DIR", QDir::tempPath()) + "/preview-mismatch";
    QDir().mkpath(dir);
    preview.save(dir + "/" + name + "-preview.png");
    engine.save(dir + "/" + name + "-engine.png");
    qWarning().noquote() << "pictures kept in" << dir;
}

} // namespace previewtest
