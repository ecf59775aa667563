// 16-bit sources keep their 16 bits into the formats that hold them (PNG, TIFF, PSD) through the
// steps: resize, turn and mirror, crop, levels, auto level, filters and the watermark; grey stays
// grey where no step needs colour. Read back with vips' loaders and ImageMagick's identify.
#include "engine/ConvertFile.h"
#include "engine/OutputNaming.h"
#include "imaging/SourceFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
using vips::VImage;

namespace {

// A smooth 16-bit ramp whose steps are finer than 8 bits can hold: few of its values are
// multiples of 257 (the 16-bit values an 8-bit picture scales to).
VImage ramp16(int bands) {
    VImage xy = VImage::xyz(300, 200).cast(VIPS_FORMAT_FLOAT);
    VImage r = xy[0] * 150.0 + xy[1] * 40.0 + 1000, g = xy[1] * 250.0 + xy[0] * 20.0 + 3000,
           b = (xy[0] + xy[1]) * 90.0 + 500;
    VImage im = bands == 1 ? r : VImage::bandjoin({r, g, b});
    return im.cast(VIPS_FORMAT_USHORT)
        .copy(VImage::option()->set("interpretation",
                                    bands == 1 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16));
}

VImage load(const QString& path) {
    return VImage::new_from_file(path.toUtf8().constData(),
                                 VImage::option()->set("access", VIPS_ACCESS_RANDOM));
}

// The share of samples that an 8-bit picture could not hold.
double fineShare(const VImage& im) {
    VImage colour = im.extract_band(0, VImage::option()->set("n", std::min(im.bands(), 3)));
    return (colour.cast(VIPS_FORMAT_INT).remainder_const({257.0}) != 0).avg() / 255.0;
}

} // namespace

class TestSixteenBit : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString mark_;

private Q_SLOTS:
    void initTestCase() {
        imaging::ensureVips();
        ramp16(3).pngsave(dir_.filePath("rgb16.png").toUtf8().constData());
        ramp16(1).tiffsave(dir_.filePath("grey16.tif").toUtf8().constData());
        ramp16(3).tiffsave(dir_.filePath("rgb16.tif").toUtf8().constData());
        mark_ = dir_.filePath("mark.png");
        (VImage::black(12, 8, VImage::option()->set("bands", 3)) + std::vector<double>{200, 30, 30})
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(mark_.toUtf8().constData());
        QCOMPARE(QString::fromUtf8(fixtures::run("identify", {"-format", "%z", dir_.filePath("grey16.tif")})),
                 QString("16"));
    }

    void sixteenBitsKept_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("step");
        QTest::addColumn<int>("format"); // 2 PNG, 3 TIFF, 9 PSD
        for (const char* source : {"rgb16.png", "grey16.tif", "rgb16.tif"})
            for (const char* step : {"none", "resize", "turn and mirror", "crop", "levels", "auto level",
                                     "filters", "watermark"})
                for (int format : {2, 3, 9})
                    QTest::addRow("%s, %s, %s", source, step,
                                  format == 2   ? "png"
                                  : format == 3 ? "tiff"
                                                : "psd")
                        << QString(source) << QString(step) << format;
    }
    void sixteenBitsKept() {
        QFETCH(QString, source);
        QFETCH(QString, step);
        QFETCH(int, format);
        EngineSettings s = EngineSettings::windowDefaults();
        s.encodeFormat = format;
        FileContext ctx;
        QTemporaryDir out;
        ctx.outputFolder = out.path();
        if (step == "resize") {
            s.encodeResolution = 1;
            s.encodeUnit = 0;
            s.encoderencodeWidth = "170";
        } else if (step == "turn and mirror") {
            s.encodeRotate = 1;
            s.encodeVerticalMirror = true;
        } else if (step == "crop") {
            s.encodeResolution = 2;
            s.encodeUnit = 0;
            s.encodeCropPosX = "10", s.encodeCropPosY = "20", s.encodeCropWidth = "150",
            s.encodeCropHeight = "90";
        } else if (step == "levels") {
            ctx.histrogramIniDone = true;
            s.tbInputFrom = "10";
            for (int* v :
                 {&ctx.levels.InRangeRedMin, &ctx.levels.InRangeGreenMin, &ctx.levels.InRangeBlueMin})
                *v = 10;
            for (int* v :
                 {&ctx.levels.InRangeRedMax, &ctx.levels.InRangeGreenMax, &ctx.levels.InRangeBlueMax})
                *v = 240;
        } else if (step == "auto level") {
            s.encodeAutoLevel = true;
        } else if (step == "filters") {
            s.encodeGammaAdjust = 60;        // a tone curve
            s.encodeUnsharpenIntensity = 50; // a neighbourhood filter
        } else if (step == "watermark") {
            s.encodeImageWatermark = true;
            s.EncodeVideoWaterMarkFile = mark_;
            s.encoderWatermarktransparency = 50;
        }
        const QString src = dir_.filePath(source);
        const OutputFormat fmt = lookupFormat(getFormat(format, src), false);
        const FileResult r = convertToFile(s, ctx, src, fmt.extension, fmt.typeIdentifier);
        QVERIFY2(r.ok, qPrintable(r.reason));
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.join("; ")));
        QCOMPARE(QString::fromUtf8(fixtures::run("identify", {"-format", "%z", r.output + "[0]"})).trimmed(),
                 QString("16"));
        const VImage o = load(r.output);
        QCOMPARE(o.format(), VIPS_FORMAT_USHORT);
        // Grey stays grey unless the step draws in colour. (PSD is written as RGB, and read back
        // as grey when its channels are equal: no test there.)
        const bool grey = source.startsWith("grey") && step != "watermark";
        if (format != 9) QCOMPARE(o.bands() <= 2, grey);
        QVERIFY2(fineShare(o) > 0.5, qPrintable(QString::number(fineShare(o))));
        if (step == "none") {
            const VImage in = load(src);
            const VImage first = o.extract_band(0);
            QCOMPARE((first.cast(VIPS_FORMAT_INT) - in.extract_band(0).cast(VIPS_FORMAT_INT)).abs().max(),
                     0.0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSixteenBit)
#include "test_sixteenbit.moc"
