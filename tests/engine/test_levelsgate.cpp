// When a file's levels and text watermark are applied: levels follow the twelve kept ranges
// whatever the four level fields show, and a chosen Exif date keeps the watermark text undrawn.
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

    // Print EXIF date as text on a picture without a date: nothing is drawn, although the text
    // field still holds its text.
    void chosenDateKeepsTheTextUndrawn() {
        EngineSettings s = png();
        s.encodeTextWatermark = true;
        s.WatermarkTXT = "Vantrell Watermark";
        s.encodeWatermarkTextFontSize = "24";
        s.encoderWatermarktransparency = 100;
        s.WatermarkTextFontColor = QColor(255, 255, 0);
        s.encodeaddWatermarkDate = true;
        const auto dated = convert(s, false, {}, ramp_);
        QVERIFY(dated->ok);
        QCOMPARE(maxDiff(dated->pixels, source_), 0.0);
        s.encodeaddWatermarkDate = false;
        const auto text = convert(s, false, {}, ramp_);
        QVERIFY(text->ok);
        QVERIFY(maxDiff(text->pixels, source_) > 50);
    }
};

QTEST_MAIN(TestLevelsGate)
#include "test_levelsgate.moc"
