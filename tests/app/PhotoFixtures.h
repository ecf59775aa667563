#pragma once
// Folders of pictures like a phone or camera leaves them, made on the spot with vips: JPEGs of a
// sky, a sun and a ground in the hue of their number, with noise, some tagged Adobe RGB, some
// shot upright (stored landscape with Orientation 6), and a photo cut off half way, as a broken
// download leaves it. Used by the shell's tests, the browser tool and the thumbnail benchmark.

#include "imaging/ColorSpace.h"
#include "imaging/Image.h"
#include "imaging/ProfileFixtures.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vips/vips8>

#include <cmath>

namespace photofixtures {

// Fine sensor noise of w x h, made once and laid over many pictures.
inline vips::VImage grain(int w, int h) {
    imaging::ensureVips();
    return vips::VImage::gaussnoise(w, h, vips::VImage::option()->set("sigma", 4.0)->set("mean", 0.0))
        .copy_memory();
}

// A photo-like picture of w x h: sky gradient, sun disc, darker ground, fine noise (grain of
// the same size, made when not given). The scene is drawn at a quarter of the size and enlarged,
// which keeps a folder of large photos quick to make.
inline vips::VImage scene(int w, int h, int index, vips::VImage noise = {}) {
    imaging::ensureVips();
    using vips::VImage;
    const int fullW = w, fullH = h;
    const int shrink = std::min(w, h) >= 256 ? 4 : 1;
    w = std::max(1, w / shrink);
    h = std::max(1, h / shrink);
    const double hue = std::fmod(index * 47.0, 360.0);
    // Sky in LCh: lighter at the top, in the picture's own hue.
    VImage xy = VImage::xyz(w, h);
    VImage y = xy[1] / double(std::max(1, h - 1));
    VImage L = 85.0 - y * 45.0;
    VImage C = VImage::black(w, h) + 35.0;
    VImage H = VImage::black(w, h) + hue;
    VImage sky =
        L.bandjoin(C).bandjoin(H).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_LCH));
    // The ground: the lower third, darker and greener.
    VImage ground = (VImage::black(w, h) + 30.0)
                        .bandjoin(VImage::black(w, h) + 30.0)
                        .bandjoin(VImage::black(w, h) + std::fmod(hue + 120.0, 360.0))
                        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_LCH));
    VImage lch = (y > 0.66).ifthenelse(ground, sky);
    // The sun: a bright disc whose place moves with the number.
    const double cx = w * (0.2 + 0.6 * std::fmod(index * 0.37, 1.0)), cy = h * 0.3, r = std::min(w, h) * 0.12;
    VImage dist = ((xy[0] - cx).pow(2) + (xy[1] - cy).pow(2)).pow(0.5);
    VImage sun = (VImage::black(w, h) + 97.0)
                     .bandjoin(VImage::black(w, h) + 20.0)
                     .bandjoin(VImage::black(w, h) + 85.0)
                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_LCH));
    lch = (dist < r).ifthenelse(sun, lch);
    VImage rgb = lch.colourspace(VIPS_INTERPRETATION_sRGB);
    if (shrink > 1)
        rgb =
            rgb.resize(double(fullW) / w,
                       VImage::option()->set("vscale", double(fullH) / h)->set("kernel", VIPS_KERNEL_LINEAR))
                .crop(0, 0, fullW, fullH);
    if (noise.get_image() == nullptr || noise.width() != fullW || noise.height() != fullH)
        noise = grain(fullW, fullH);
    // Photos come at 72 DPI (vips counts pixels per millimetre).
    return (rgb + noise)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()
                  ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                  ->set("xres", 72 / 25.4)
                  ->set("yres", 72 / 25.4));
}

// Writes a photo as a JPEG (quality 85) with an optional profile and Orientation tag.
inline QString writePhoto(const QString& path, int w, int h, int index, int orientation = 1,
                          const QByteArray& icc = {}, const vips::VImage& noise = {}) {
    vips::VImage im = scene(w, h, index, noise).copy();
    if (!icc.isEmpty())
        vips_image_set_blob_copy(im.get_image(), VIPS_META_ICC_NAME, icc.constData(), size_t(icc.size()));
    if (orientation != 1) im.set("orientation", orientation);
    im.jpegsave(path.toUtf8().constData(), vips::VImage::option()->set("Q", 85));
    return path;
}

// count photos named IMG_0001.JPG ... in folder, of w x h (every seventh shot upright: stored
// landscape with Orientation 6; every fifth tagged with an Adobe RGB-like profile). Returns the
// paths in name order.
inline QStringList writeFolder(const QString& folder, int count, int w = 640, int h = 480) {
    QDir().mkpath(folder);
    const QByteArray adobe = profiles::adobeLike();
    const vips::VImage noise = grain(w, h);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        writePhoto(path, w, h, i, i % 7 == 0 ? 6 : 1, i % 5 == 0 ? adobe : QByteArray(), noise);
        paths << path;
    }
    return paths;
}

// count photos named like writeFolder's, for tests that need many files but not many pictures:
// three photos are made (plain, shot upright, Adobe RGB-like) and copied under the other names,
// which is cheap however slow the build (the sanitizers make every vips pipeline slow).
inline QStringList writeCopies(const QString& folder, int count, int w = 640, int h = 480) {
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (i == 1) writePhoto(path, w, h, i);
        else if (i == 2) writePhoto(path, w, h, i, 6);
        else if (i == 3) writePhoto(path, w, h, i, 1, profiles::adobeLike());
        else if (!QFile::copy(paths[(i - 1) % 3], path)) return {};
        paths << path;
    }
    return paths;
}

// A photo cut off half way: its header reads, its picture does not.
inline QString writeDamaged(const QString& path, int w = 640, int h = 480) {
    writePhoto(path, w, h, 99);
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return {};
    f.resize(f.size() / 2);
    return path;
}

} // namespace photofixtures
