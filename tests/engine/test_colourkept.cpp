// A step changes colours only where it means to: photos with real profiles (sRGB, Adobe RGB, a
// wide-gamut RGB, grey and CMYK with their own profiles, untagged RGB), with no step, a resize, a
// quarter turn and a watermark, written as JPEG, PNG, TIFF and the other formats (GIF and TGA,
// which hold no profile, in sRGB), look in sRGB as the source does.
// Measured with lcms2 on the pixels and profile vips reads from each file, not with our reader.
#include "engine/ConvertFile.h"
#include "engine/OutputNaming.h"
#include "imaging/ProfileFixtures.h"
#include "imaging/SourceFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using vips::VImage;

namespace {

constexpr int kW = 160, kH = 120;

// Saturated fields with shading and grain, as photos have: a red, a green and a blue patch, a
// cyan sky, skin-like tones; the same numbers mean other colours under each profile.
VImage photoRgb() {
    VImage xy = VImage::xyz(kW, kH).cast(VIPS_FORMAT_FLOAT);
    VImage x = xy[0] / kW, y = xy[1] / kH;
    VImage base = VImage::bandjoin({x * 160 + 60, y * 120 + 70, (1 - x) * 150 + 40});
    auto patch = [&](const VImage& where, double r, double g, double b) {
        VImage shade = 0.75 + y * 0.3;
        VImage c = VImage::bandjoin({shade * r, shade * g, shade * b});
        base = where.ifthenelse(c, base);
    };
    patch((x < 0.3) & (y < 0.4), 235, 30, 40);
    patch((x > 0.35) & (x < 0.6) & (y < 0.4), 40, 210, 60);
    patch((x > 0.65) & (y < 0.4), 30, 50, 220);
    patch((x < 0.5) & (y > 0.6), 60, 190, 230);
    patch((x > 0.5) & (y > 0.6), 225, 170, 140);
    VImage grain =
        VImage::gaussnoise(kW, kH, VImage::option()->set("sigma", 3.0)->set("mean", 0.0)->set("seed", 3));
    return (base + grain)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage withIcc(const VImage& im, const QByteArray& icc) {
    return icc.isEmpty() ? im.copy() : fixtures::withProfile(im, icc);
}

QByteArray iccOf(const VImage& im) {
    if (!im.get_typeof(VIPS_META_ICC_NAME)) return {};
    size_t len = 0;
    const void* data = im.get_blob(VIPS_META_ICC_NAME, &len);
    return QByteArray(static_cast<const char*>(data), qsizetype(len));
}

// What an sRGB screen shows of the file: 16-bit sRGB through the file's own profile.
VImage onScreen(const VImage& file) {
    VImage px = file;
    const bool cmyk = px.interpretation() == VIPS_INTERPRETATION_CMYK;
    const int colour = cmyk ? 4 : (px.bands() >= 3 ? 3 : 1);
    px = px.extract_band(0, VImage::option()->set("n", colour));
    const bool sixteen = px.format() == VIPS_FORMAT_USHORT;
    if (!sixteen) px = px.cast(VIPS_FORMAT_UCHAR);
    size_t size = 0;
    std::unique_ptr<void, decltype(&g_free)> raw(px.write_to_memory(&size), &g_free);
    const int n = px.width() * px.height();
    const std::vector<cmsUInt16Number> screen =
        profiles::toSRGB16(raw.get(), n, colour, sixteen, iccOf(file));
    VipsImage* img = vips_image_new_from_memory_copy(screen.data(), screen.size() * sizeof(cmsUInt16Number),
                                                     px.width(), px.height(), 3, VIPS_FORMAT_USHORT);
    return VImage(img).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

// Mean CIEDE2000 of two 16-bit sRGB pictures, leaving out a rectangle (the watermark's place).
double meanDeltaE(const VImage& a, const VImage& b, const QRect& skip = {}) {
    const auto lab = [](const VImage& im) {
        size_t size = 0;
        std::unique_ptr<void, decltype(&g_free)> raw(im.cast(VIPS_FORMAT_USHORT).write_to_memory(&size),
                                                     &g_free);
        return profiles::labOfSRGB16(static_cast<const cmsUInt16Number*>(raw.get()),
                                     im.width() * im.height());
    };
    const auto la = lab(a), lb = lab(b);
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (skip.contains(x, y)) continue;
            const size_t i = size_t(y) * a.width() + x;
            sum += cmsCIE2000DeltaE(&la[i], &lb[i], 1, 1, 1);
            ++n;
        }
    return n ? sum / n : 0;
}

} // namespace

class TestColourKept : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString watermark_;

    QString source(const QString& name) const { return dir_.filePath(name + ".jpg"); }

private Q_SLOTS:
    void initTestCase() {
        imaging::ensureVips();
        const VImage rgb = photoRgb().copy_memory();
        const auto save = [&](const VImage& im, const QString& name) {
            im.jpegsave(source(name).toUtf8().constData(),
                        VImage::option()->set("Q", 95)->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_OFF));
        };
        save(withIcc(rgb, imaging::ColorSpace::sRGB().icc()), "srgb");
        save(withIcc(rgb, profiles::adobeLike()), "adobe");
        save(withIcc(rgb, profiles::wideGamut()), "wide");
        save(rgb, "untagged");
        VImage luma = (rgb[0] * 0.3 + rgb[1] * 0.59 + rgb[2] * 0.11)
                          .cast(VIPS_FORMAT_UCHAR)
                          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W));
        save(withIcc(luma, profiles::grey18()), "grey");
        // Inks from the colours, with black under the dark parts.
        VImage f = rgb.cast(VIPS_FORMAT_FLOAT) / 255.0;
        VImage k = (1 - VImage::bandrank({f[0], f[1], f[2]}, VImage::option()->set("index", 2))) * 0.6;
        VImage inks = (1 - f - k) / (1 - k + 1e-6);
        VImage cmyk = (inks.bandjoin(k) * 255)
                          .cast(VIPS_FORMAT_UCHAR)
                          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
        save(withIcc(cmyk, profiles::cmyk()), "cmyk");
        for (const char* name : {"srgb", "adobe", "wide", "untagged", "grey", "cmyk"})
            QVERIFY(QFile::exists(source(name)));
        QVERIFY(imaging::iccIsUsable(profiles::cmyk()));
        // A small opaque watermark at the top left; its square is left out of the measure.
        watermark_ = dir_.filePath("mark.png");
        (VImage::black(16, 16, VImage::option()->set("bands", 3)) + std::vector<double>{250, 250, 40})
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(watermark_.toUtf8().constData());
    }

    void seenAsTheSourceIs_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("step");
        for (const char* name : {"srgb", "adobe", "wide", "grey", "cmyk", "untagged"})
            for (const char* step : {"none", "resize", "turn", "watermark"})
                QTest::addRow("%s, %s", name, step) << QString(name) << QString(step);
    }
    void seenAsTheSourceIs() {
        QFETCH(QString, name);
        QFETCH(QString, step);
        EngineSettings s = EngineSettings::windowDefaults();
        s.compressionValue = 1.0;
        QRect skip;
        if (step == "resize") {
            s.encodeResolution = 1;
            s.encodeUnit = 0;
            s.encoderencodeWidth = "100";
        } else if (step == "turn") {
            s.encodeRotate = 1;
        } else if (step == "watermark") {
            s.encodeImageWatermark = true;
            s.EncodeVideoWaterMarkFile = watermark_;
            s.VideoWatermarkPos = 1;
            s.encoderWatermarktransparency = 100;
            skip = QRect(7, 7, 22, 22); // the mark at (10, 10) and the coding's ringing round it
        }
        // The source as a viewer shows it, with the step's geometry done on the screen's pixels.
        VImage expected = onScreen(VImage::new_from_file(source(name).toUtf8().constData()));
        if (step == "resize")
            expected = expected.resize(100.0 / kW, VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3))
                           .cast(VIPS_FORMAT_USHORT);
        if (step == "turn") expected = expected.rot(VIPS_ANGLE_D90);

        for (int format : {1, 2, 3, 4, 5, 6, 8, 9}) {
            s.encodeFormat = format;
            const OutputFormat fmt = lookupFormat(getFormat(format, source(name)), false);
            QTemporaryDir out;
            FileContext ctx;
            ctx.outputFolder = out.path();
            const FileResult r = convertToFile(s, ctx, source(name), fmt.extension, fmt.typeIdentifier);
            QVERIFY2(r.ok, qPrintable(r.reason));
            const VImage got = onScreen(VImage::new_from_file(r.output.toUtf8().constData()));
            QCOMPARE(QSize(got.width(), got.height()), QSize(expected.width(), expected.height()));
            const double dE = meanDeltaE(got, expected, skip);
            QVERIFY2(dE <= 1.0,
                     qPrintable(QStringLiteral("%1: mean CIEDE2000 %2").arg(fmt.extension).arg(dE)));
        }
    }
};

QTEST_GUILESS_MAIN(TestColourKept)
#include "test_colourkept.moc"
