// Phone photos store their pixels sideways with an Orientation tag. Whatever the tag, a crop, a
// resize with a watermark, and a turn with a mirror give what the untagged photo gives: the steps
// work on the picture the user sees, in every output format, and no output turns it again.
#include "engine/ConvertFile.h"
#include "engine/OutputNaming.h"
#include "imaging/SourceFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using vips::VImage;

namespace {

constexpr int kW = 640, kH = 480;

// Smooth colour, texture, and marks that tell every turn and mirror apart: a red block near the
// top left, a green bar down the right edge, a blue wedge at the bottom.
VImage photo() {
    VImage xy = VImage::xyz(kW, kH);
    VImage x = xy[0], y = xy[1];
    VImage base =
        fixtures::gradient(kW, kH).cast(VIPS_FORMAT_FLOAT) * 0.6 + 40 +
        VImage::gaussnoise(kW, kH, VImage::option()->set("sigma", 4.0)->set("mean", 0.0)->set("seed", 7));
    auto colour = [&](double r, double g, double b) {
        return VImage::black(kW, kH, VImage::option()->set("bands", 3)) + std::vector<double>{r, g, b};
    };
    VImage im = ((x > 30) & (x < 190) & (y > 20) & (y < 110)).ifthenelse(colour(230, 30, 30), base);
    im = ((x > kW - 60) & (x < kW - 30)).ifthenelse(colour(30, 200, 40), im);
    im = ((y > kH - 80) & (x < (kH - y) * 3)).ifthenelse(colour(30, 40, 220), im);
    return im.cast(VIPS_FORMAT_UCHAR).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The frame a camera stores for a picture shown as `shown` under the given Orientation, written
// out from the tag's definition (which stored row and column are the shown top and left), not
// with the turns the engine uses.
VImage storedFrame(const VImage& shown, int orientation) {
    const int W = shown.width(), H = shown.height();
    const bool swap = orientation >= 5;
    VImage xy = VImage::xyz(swap ? H : W, swap ? W : H);
    VImage x = xy[0], y = xy[1];
    VImage sx, sy; // where stored (x, y) is shown
    switch (orientation) {
    case 2:
        sx = (W - 1) - x, sy = y;
        break;
    case 3:
        sx = (W - 1) - x, sy = (H - 1) - y;
        break;
    case 4:
        sx = x, sy = (H - 1) - y;
        break;
    case 5:
        sx = y, sy = x;
        break;
    case 6:
        sx = (W - 1) - y, sy = x;
        break;
    case 7:
        sx = (W - 1) - y, sy = (H - 1) - x;
        break;
    case 8:
        sx = y, sy = (H - 1) - x;
        break;
    default:
        sx = x, sy = y;
        break;
    }
    return shown.mapim(sx.bandjoin(sy),
                       VImage::option()->set("interpolate", vips::VInterpolate::new_from_name("nearest")));
}

QString saveJpeg(const VImage& im, const QString& path) {
    // Full chroma and high quality: the stored frames decode to nearly the same pixels. 72 DPI, as
    // phones state it: a PDF page is then one point per pixel.
    im.copy(VImage::option()->set("xres", 72 / 25.4)->set("yres", 72 / 25.4))
        .jpegsave(path.toUtf8().constData(),
                  VImage::option()->set("Q", 97)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
    return path;
}

VImage loadPixels(const QString& path) {
    VImage im =
        VImage::new_from_file(path.toUtf8().constData(), VImage::option()->set("access", VIPS_ACCESS_RANDOM));
    if (im.has_alpha())
        im = im.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    if (im.bands() > 3) im = im.extract_band(0, VImage::option()->set("n", 3));
    return im.cast(VIPS_FORMAT_UCHAR).copy_memory();
}

// The Orientation a reader finds in the file ("" when none).
QString orientationTag(const QString& path) {
    return QString::fromUtf8(fixtures::run("exiv2", {"-q", "-K", "Exif.Image.Orientation", "-Pv", path}))
        .trimmed();
}

double meanDiff(const VImage& a, const VImage& b) {
    return (a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT)).abs().avg();
}

} // namespace

class TestUpright : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString watermark_;
    VImage shown_;

    QString source(int orientation) const {
        return dir_.filePath(QStringLiteral("o%1.jpg").arg(orientation));
    }

private Q_SLOTS:
    void initTestCase() {
        imaging::ensureVips();
        shown_ = photo().copy_memory();
        saveJpeg(shown_, source(0)); // untagged
        for (int o = 1; o <= 8; ++o) {
            saveJpeg(storedFrame(shown_, o), source(o));
            QVERIFY(!fixtures::run("exiv2",
                                   {"-M", QStringLiteral("set Exif.Image.Orientation %1").arg(o), source(o)})
                         .isNull());
            // ImageMagick shows each fixture as the untagged photo: the frames are what a camera writes.
            const QString check = dir_.filePath(QStringLiteral("check%1.png").arg(o));
            QVERIFY(!fixtures::run("convert", {source(o), "-auto-orient", check}).isNull());
            const VImage viewed = loadPixels(check);
            QCOMPARE(viewed.width(), kW);
            QVERIFY2(meanDiff(viewed, loadPixels(source(0))) < 1.5, qPrintable(QString::number(o)));
        }
        // A watermark whose corners differ: a dark L with a transparent inside.
        VImage xy = VImage::xyz(60, 40);
        VImage ink = (xy[0] < 12) | (xy[1] > 28);
        VImage wm =
            (VImage::black(60, 40, VImage::option()->set("bands", 3)) + std::vector<double>{250, 220, 0})
                .bandjoin(ink.ifthenelse(255, 0))
                .cast(VIPS_FORMAT_UCHAR)
                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        watermark_ = dir_.filePath("mark.png");
        wm.pngsave(watermark_.toUtf8().constData());
    }

    void sameAsUntagged_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<int>("format"); // the format row
        const char* jobs[] = {"crop top-left quarter", "width 400, watermark bottom right",
                              "turn 90, mirror"};
        const char* names[] = {"", "jpeg", "png", "tiff", "gif", "bmp", "tga", "jp2", "pict", "psd", "pdf"};
        for (const char* job : jobs)
            for (int f = 1; f <= 10; ++f)
                QTest::addRow("%s, %s", job, names[f]) << QString(job) << f;
    }
    void sameAsUntagged() {
        QFETCH(QString, job);
        QFETCH(int, format);
        EngineSettings s = EngineSettings::windowDefaults();
        s.encodeFormat = format;
        s.compressionValue = 1.0;
        s.copyEXIF = true; // the case where a tag goes out with the pixels
        if (job.startsWith("crop")) {
            s.encodeResolution = 2;
            s.encodeUnit = 1;
            s.encodeCropPosX = "0", s.encodeCropPosY = "0", s.encodeCropWidth = "50",
            s.encodeCropHeight = "50";
        } else if (job.startsWith("width")) {
            s.encodeResolution = 1;
            s.encodeUnit = 0;
            s.encodeScaleProportioneel = true;
            s.encoderencodeWidth = "400";
            s.encodeImageWatermark = true;
            s.EncodeVideoWaterMarkFile = watermark_;
            s.VideoWatermarkPos = 5;
            s.encoderWatermarktransparency = 100;
        } else {
            s.encodeRotate = 1;
            s.encodeHorizontalMirror = true;
        }
        const OutputFormat fmt = lookupFormat(getFormat(format, source(0)), false);
        QTemporaryDir out;
        FileContext ctx;
        ctx.outputFolder = out.path();
        VImage reference;
        for (int o = 0; o <= 8; ++o) {
            const FileResult r = convertToFile(s, ctx, source(o), fmt.extension, fmt.typeIdentifier);
            QVERIFY2(r.ok, qPrintable(r.reason));
            QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join("; ")));
            const QString tag = orientationTag(r.output);
            QVERIFY2(tag.isEmpty() || tag == "1",
                     qPrintable(QStringLiteral("orientation %1 went out as %2").arg(o).arg(tag)));
            const VImage got = loadPixels(r.output);
            if (o == 0) {
                reference = got;
                const QSize expected = job.startsWith("crop")    ? QSize(kW / 2, kH / 2)
                                       : job.startsWith("width") ? QSize(400, 300)
                                                                 : QSize(kH, kW);
                QCOMPARE(QSize(got.width(), got.height()), expected);
                continue;
            }
            QCOMPARE(QSize(got.width(), got.height()), QSize(reference.width(), reference.height()));
            const double d = meanDiff(got, reference);
            // Each stored frame is its own JPEG: a level or two of coding noise, more where GIF's
            // palette dithers it; a wrong turn or mirror differs by tens of levels.
            const double tolerance = format == 4 ? 6.0 : 3.0;
            QVERIFY2(d < tolerance,
                     qPrintable(QStringLiteral("orientation %1: mean difference %2").arg(o).arg(d)));
        }
    }
};

QTEST_GUILESS_MAIN(TestUpright)
#include "test_upright.moc"
