// When a file's levels and watermark are applied: levels follow the twelve kept ranges whatever
// the four level fields show, and a chosen Exif date gives way, on a picture without one, to the
// image watermark or else the watermark text.
#include "engine/ConvertFile.h"
#include "imaging/ProfileFixtures.h"
#include "imaging/SourceFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

namespace {

// A 256 x 64 ramp in an Adobe RGB profile: red rises left to right, green falls, blue is 90.
QString writeRamp(const QString& path) {
    imaging::ensureVips();
    vips::VImage x = vips::VImage::xyz(256, 64)[0];
    vips::VImage rgb = x.bandjoin(255 - x).bandjoin(x * 0 + 90).cast(VIPS_FORMAT_UCHAR);
    fixtures::withProfile(rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
                          profiles::adobeLike())
        .pngsave(path.toUtf8().constData());
    return path;
}

struct Run {
    QTemporaryDir out;
    vips::VImage pixels;
    bool ok = false;
};

std::unique_ptr<Run> convert(const EngineSettings& s, bool histogramMade, const LevelsRanges& levels,
                             const QString& source) {
    auto run = std::make_unique<Run>();
    FileContext ctx;
    ctx.outputFolder = run->out.path();
    ctx.histrogramIniDone = histogramMade;
    ctx.levels = levels;
    const FileResult r = convertToFile(s, ctx, source, ".png", "public.png");
    run->ok = r.ok;
    if (r.ok) run->pixels = vips::VImage::new_from_file(r.output.toUtf8().constData()).copy_memory();
    return run;
}

EngineSettings png() {
    EngineSettings s = EngineSettings::windowDefaults();
    s.encodeFormat = 2;
    return s;
}

// Largest difference of any band between two pictures of one size.
double maxDiff(const vips::VImage& a, const vips::VImage& b) {
    return (a.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT) -
            b.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT))
        .abs()
        .max();
}

} // namespace

class TestLevelsGate : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString ramp_;
    vips::VImage source_;

private Q_SLOTS:
    void initTestCase() {
        ramp_ = writeRamp(dir_.filePath("ramp.png"));
        source_ = vips::VImage::new_from_file(ramp_.toUtf8().constData()).copy_memory();
    }

    void levelsFollowTheKeptRanges_data() {
        QTest::addColumn<bool>("histogramMade");
        QTest::addColumn<QString>("fields"); // the four level texts, as the page shows them
        QTest::addColumn<bool>("greenChanged");
        QTest::addColumn<bool>("applied");
        // The page shows the red channel, neutral, while green was levelled: the change counts.
        QTest::newRow("green levelled, fields neutral") << true << "0 255 0 255" << true << true;
        QTest::newRow("green levelled, fields show it") << true << "30 180 0 255" << true << true;
        // Texts that are not the neutral ones change nothing while every range is 0..255.
        QTest::newRow("ranges neutral, fields 00") << true << "00 255 0 255" << false << false;
        QTest::newRow("no histogram made yet") << false << "30 180 0 255" << true << false;
    }
    void levelsFollowTheKeptRanges() {
        QFETCH(bool, histogramMade);
        QFETCH(QString, fields);
        QFETCH(bool, greenChanged);
        QFETCH(bool, applied);
        EngineSettings s = png();
        const QStringList f = fields.split(' ');
        s.tbInputFrom = f[0], s.tbInputTo = f[1], s.tbOutPutFrom = f[2], s.tbOutputTo = f[3];
        LevelsRanges r;
        if (greenChanged) r.InRangeGreenMin = 30, r.InRangeGreenMax = 180;
        const auto run = convert(s, histogramMade, r, ramp_);
        QVERIFY(run->ok);
        for (int v : {0, 30, 100, 180, 255}) {
            const auto px = run->pixels.getpoint(v, 3);
            QCOMPARE(px[0], double(v)); // red and blue untouched, in the source's own profile
            QCOMPARE(px[2], 90.0);
            const int g = 255 - v;
            const double levelled = std::clamp(std::round((g - 30) * 255.0 / 150.0), 0.0, 255.0);
            QCOMPARE(px[1], applied ? levelled : double(g));
        }
    }

    // Print EXIF date as text on a picture without a date: the image watermark when it is on,
    // else the watermark text when there is one, else nothing; each exactly as drawn without
    // the date box.
    void chosenDateOnAnUndatedPicture_data() {
        QTest::addColumn<bool>("pictureOn");
        QTest::addColumn<QString>("text");
        QTest::newRow("text") << false << "Hello";
        QTest::newRow("image watermark and text") << true << "Hello";
        QTest::newRow("image watermark, no text") << true << "";
        QTest::newRow("no text") << false << "";
    }
    void chosenDateOnAnUndatedPicture() {
        QFETCH(bool, pictureOn);
        QFETCH(QString, text);
        const QString mark = dir_.filePath("mark.png");
        if (!QFile::exists(mark))
            vips::VImage::black(40, 30, vips::VImage::option()->set("bands", 4))
                .linear({0, 0, 0, 0}, {20, 200, 240, 255})
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
                .pngsave(mark.toUtf8().constData());
        EngineSettings s = png();
        s.encodeTextWatermark = true;
        s.WatermarkTXT = text;
        s.encodeWatermarkTextFontSize = "24";
        s.encoderWatermarktransparency = 100;
        s.WatermarkTextFontColor = QColor(255, 255, 0);
        s.VideoWatermarkPos = 1;
        s.encodeImageWatermark = pictureOn;
        s.EncodeVideoWaterMarkFile = mark;
        s.encodeaddWatermarkDate = true;
        const auto dated = convert(s, false, {}, ramp_);
        QVERIFY(dated->ok);
        s.encodeaddWatermarkDate = false;
        const auto undated = convert(s, false, {}, ramp_);
        QVERIFY(undated->ok);
        QCOMPARE(maxDiff(dated->pixels, undated->pixels), 0.0);
        const bool stamped = pictureOn || !text.isEmpty();
        QCOMPARE(maxDiff(dated->pixels, source_) > 50, stamped);
        if (pictureOn) {
            // The picture's own blue inside its corner at (10, 10): not the yellow text, nor the
            // ramp's 90.
            const auto px = dated->pixels.getpoint(30, 25);
            QVERIFY2(px[2] > 200, qPrintable(QString("%1 %2 %3").arg(px[0]).arg(px[1]).arg(px[2])));
        }
    }

    // A picture with an Exif date gets that date, not the text nor the image watermark.
    void chosenDateOnADatedPicture() {
        const QString photo = dir_.filePath("dated.jpg");
        vips::VImage::new_from_file(ramp_.toUtf8().constData()).jpegsave(photo.toUtf8().constData());
        QVERIFY(!fixtures::run("exiv2", {"-M", "set Exif.Photo.DateTimeOriginal 2021:06:01 10:20:30", photo})
                     .isNull());
        EngineSettings s = png();
        s.encodeTextWatermark = true;
        s.WatermarkTXT = "Hello";
        s.encodeWatermarkTextFontSize = "24";
        s.encoderWatermarktransparency = 100;
        s.WatermarkTextFontColor = QColor(255, 255, 0);
        s.VideoWatermarkPos = 1;
        const auto text = convert(s, false, {}, photo);
        s.encodeaddWatermarkDate = true;
        const auto dated = convert(s, false, {}, photo);
        s.WatermarkTXT = "2021:06:01 10:20:30";
        s.encodeaddWatermarkDate = false;
        const auto typed = convert(s, false, {}, photo);
        QVERIFY(text->ok && dated->ok && typed->ok);
        QCOMPARE(maxDiff(dated->pixels, typed->pixels), 0.0);
        QVERIFY(maxDiff(dated->pixels, text->pixels) > 50);
    }
};

QTEST_MAIN(TestLevelsGate)
#include "test_levelsgate.moc"
