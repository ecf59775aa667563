// The engine's crop and filter chain: the crop in every unit with the bottom-left conversion,
// each row under its own condition, and the mended rows (photo effects, invert, gamma, crops
// that leave nothing).

#include "engine/FilterChain.h"
#include "imaging/CiFixtures.h"
#include "imaging/ci/CIColorAdjust.h"
#include "imaging/ci/CIPhotoEffects.h"
#include "imaging/ci/CIStylize.h"

#include <QtTest>

#include <functional>
#include <map>

using namespace imaging;
using namespace citest;
using engine::EngineSettings;
using engine::FileWork;

namespace {

// Every filter setting at its neutral value, no crop.
EngineSettings neutral() {
    // Neutral is not 0 everywhere: brightness, contrast and saturation rest at 100 and gamma at
    // 75. A test changes one or two of these, so a difference in the picture comes from that
    // change alone.
    EngineSettings s;
    s.encodeBrightness = s.encoderContrast = s.encodeSaturation = 100;
    s.encodeGammaAdjust = 75;
    // These line overlay values have no effect while encodeLineOverlayEnable is off. They are set
    // so that the test which only switches the overlay on has usable amounts.
    s.encodeLineOverlayNoiseLevel = 7, s.encodeLineOverlaySharpness = 71, s.encodeLineOverlayThreshold = 10;
    s.encodeLineOverlayContrast = 50, s.encodeLineOverlayEdgeIntensity = 100;
    // Crop values are text, as typed by a user, and are turned into numbers by the engine. They do
    // nothing here because neutral() does not select the crop mode.
    s.encodeCropPosX = "0", s.encodeCropPosY = "0", s.encodeCropWidth = "100", s.encodeCropHeight = "100";
    s.encodeNewDPI = "72";
    return s;
}

// Resolution mode 2 is the one that crops. The unit gives the meaning of the four texts: 0 pixels,
// 1 percent, 2 inches, 3 millimetres, 4 centimetres.
EngineSettings cropIn(int unit, const char* x, const char* y, const char* w, const char* h) {
    EngineSettings s = neutral();
    s.encodeResolution = 2;
    s.encodeUnit = unit;
    s.encodeCropPosX = x, s.encodeCropPosY = y, s.encodeCropWidth = w, s.encodeCropHeight = h;
    return s;
}

using Change = std::function<void(EngineSettings&)>;

} // namespace

// Almost all tests send a fixture image through engine::DoFilter and look at the pixels that come
// back. The coordinates fixture shows where a pixel came from, the colourful one shows whether a
// filter changed anything. Problems and fatal errors are collected in a fresh FileWork per test. A
// function named with _data supplies the rows for the test of the same name, which runs once per
// row and reads the columns by name with QFETCH.
class TestFilterChain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests, since the fixtures are built with libvips.
    void initTestCase() { ensureVips(); }

    // The crop is computed from the bottom-left and given back from the top-left. Rounding
    // therefore differs between units, and the rows pin down the exact pixel each one lands on.
    void cropInEveryUnit_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("xywh");
        QTest::addColumn<int>("dpiChoice"); // encodedpi
        QTest::addColumn<QString>("newDpi");
        QTest::addColumn<int>("dpi");          // the working DPI before
        QTest::addColumn<QString>("expected"); // size and the source place of the top-left pixel
        QTest::addColumn<int>("dpiAfter");
        // 31 x 17 fixture; pixel values are their own coordinates from the top-left.
        QTest::newRow("pixels") << 0 << QStringList{"2", "3", "10", "5"} << 0 << "72" << 72
                                << "10x5 from (2, 3)" << 72;
        // In pixels each number loses its fraction before anything else is done, so a top of 3.5
        // is row 3. A percentage that comes to 3.4 pixels lands on row 4 instead, as the quarter
        // row below shows.
        QTest::newRow("pixels, fractions dropped")
            << 0 << QStringList{"2.9", "3.5", "10.99", "5.2"} << 0 << "72" << 72 << "10x5 from (2, 3)" << 72;
        // The rectangle is cut at the edges: 31 - 25 leaves 6 columns and 17 - 10 leaves 7 rows.
        QTest::newRow("pixels, partly outside")
            << 0 << QStringList{"25", "10", "20", "20"} << 0 << "72" << 72 << "6x7 from (25, 10)" << 72;
        // The part left of the image is lost, not shifted in: columns -4 to 5 become 0 to 5, which
        // makes the width 6 and not 10.
        QTest::newRow("pixels, negative left")
            << 0 << QStringList{"-4", "0", "10", "3"} << 0 << "72" << 72 << "6x3 from (0, 0)" << 72;
        QTest::newRow("percent whole image")
            << 1 << QStringList{"0", "0", "100", "100"} << 0 << "72" << 72 << "31x17 from (0, 0)" << 72;
        // left whole(15.5) = 15; bottom whole(17 - 8.5) - 17 = -9, so the top edge is row 9.
        QTest::newRow("percent lower right")
            << 1 << QStringList{"50", "50", "100", "100"} << 0 << "72" << 72 << "16x8 from (15, 9)" << 72;
        // Left is 3.1, so 3. For the top, 20 percent of 17 is 3.4; whole(17 - 3.4) - 17 = -4 gives
        // row 4. The size is whole(15.5) = 15 by whole(8.5) = 8.
        QTest::newRow("percent quarter")
            << 1 << QStringList{"10", "20", "50", "50"} << 0 << "72" << 72 << "15x8 from (3, 4)" << 72;
        // encodedpi 0 keeps the file's own DPI: 0.5 * 10 = 5, 0.2 * 10 = 2 and 1 * 10 = 10. The
        // 300 in the settings must be ignored.
        QTest::newRow("inch at the working dpi")
            << 2 << QStringList{"0.5", "0.2", "1", "1"} << 0 << "300" << 10 << "10x10 from (5, 2)" << 10;
        // encodedpi 1 takes the DPI from the settings: 0.5 * 20 = 10 and 0.25 * 20 = 5. The crop
        // also stores it as the working DPI, so 72 becomes 20.
        QTest::newRow("inch at a new dpi")
            << 2 << QStringList{"0.5", "0.25", "1", "0.5"} << 1 << "20" << 72 << "20x10 from (10, 5)" << 20;
        // A DPI of 0 or less counts as 72, as in the resize: an empty new DPI, or none read.
        QTest::newRow("inch, empty new dpi counts 72")
            << 2 << QStringList{"0", "0", "0.25", "0.125"} << 1 << "" << 300 << "18x9 from (0, 0)" << 72;
        // 0.125 * 72 = 9 and 0.25 * 72 = 18. The replacement value is written back, so the working
        // DPI is 72 afterwards and no longer 0.
        QTest::newRow("inch, zero working dpi counts 72")
            << 2 << QStringList{"0.125", "0", "0.25", "0.125"} << 0 << "" << 0 << "18x9 from (9, 0)" << 72;
        // 2 mm at 72 dpi = 5.67 px -> 5; 1 -> 2; 10 -> 28 (cut to 26 by the edge); 4 -> 11.
        QTest::newRow("mm") << 3 << QStringList{"2", "1", "10", "4"} << 0 << "72" << 72 << "26x11 from (5, 2)"
                            << 72;
        // cm: ten times the whole number of the mm conversion: 0.5 -> 10, 0.3 -> 0, 1 -> 20.
        QTest::newRow("cm") << 4 << QStringList{"0.5", "0.3", "1", "0.5"} << 0 << "72" << 72
                            << "20x10 from (10, 0)" << 72;
    }
    void cropInEveryUnit() {
        QFETCH(int, unit);
        QFETCH(QStringList, xywh);
        QFETCH(int, dpiChoice);
        QFETCH(QString, newDpi);
        QFETCH(int, dpi);
        QFETCH(QString, expected);
        QFETCH(int, dpiAfter);
        EngineSettings s =
            cropIn(unit, qPrintable(xywh[0]), qPrintable(xywh[1]), qPrintable(xywh[2]), qPrintable(xywh[3]));
        s.encodedpi = dpiChoice;
        s.encodeNewDPI = newDpi;
        FileWork work;
        // The working DPI belongs to the file, not to the settings. The crop reads it and may
        // change it, which the last column checks.
        work.dpi = dpi;
        const CIImage out = engine::DoFilter(s, work, CIImage(coordinates()), true, true);
        QVERIFY2(!out.isNull(), qPrintable(out.error()));
        // The first two bands of the fixture hold x and y, so the top-left pixel of the result
        // names the place in the source where the crop began.
        const auto p = out.pixels().getpoint(0, 0);
        QCOMPARE(QString("%1x%2 from (%3, %4)").arg(out.width()).arg(out.height()).arg(p[0]).arg(p[1]),
                 expected);
        // The last pixel is where the first says plus the size: no flip, no shift.
        const auto q = out.pixels().getpoint(out.width() - 1, out.height() - 1);
        QCOMPARE(q[0], p[0] + out.width() - 1);
        QCOMPARE(q[1], p[1] + out.height() - 1);
        // The result's origin is moved back to 0, 0, so what follows need not know that the image
        // was cut out of a larger one.
        QCOMPARE(out.x(), 0);
        QCOMPARE(out.y(), 0);
        QCOMPARE(work.dpi, dpiAfter);
        // A crop that reaches past the edge is cut without being reported as a problem.
        QVERIFY(work.problems.isEmpty());
    }

    // Checks the rectangle on its own, before it is cut to the image. For a 400 x 300 image, 50
    // percent with full size gives 200, 150, 400, 300, which reaches past the right and bottom
    // edges.
    void cropRequestExamples_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("xywh");
        QTest::addColumn<QString>("newDpi"); // empty: encodedpi 0 at 72
        QTest::addColumn<QList<long long>>("ltwh");
        QTest::newRow("pixels top-left")
            << 0 << QStringList{"0", "0", "100", "50"} << "" << QList<long long>{0, 0, 100, 50};
        QTest::newRow("percent 50") << 1 << QStringList{"50", "50", "100", "100"} << ""
                                    << QList<long long>{200, 150, 400, 300};
        QTest::newRow("inch 300 dpi")
            << 2 << QStringList{"1", "0", "1", "1"} << "300" << QList<long long>{300, 0, 300, 300};
        // 2.5 * 72 / 25.4 = 7.09, whole 7, times ten is 70; 5 gives 14.17, so 140. Converting
        // centimetres directly would give 70.9 and 141.7, so the second value would be 141.
        QTest::newRow("cm 2.5 and 5")
            << 4 << QStringList{"2.5", "5", "2.5", "5"} << "" << QList<long long>{70, 140, 70, 140};
        // A number is read from the start of the text, after any spaces: "abc" has none and counts
        // as 0, " 7px" gives 7, and an exponent is understood. Negative sizes pass through here
        // unchanged.
        QTest::newRow("text without a number")
            << 0 << QStringList{"abc", " 7px", "1e2", "-3"} << "" << QList<long long>{0, 7, 100, -3};
        // A value too large for a 32-bit int stops at the greatest int, 2147483647, and does not
        // wrap round to a negative place.
        QTest::newRow("huge values saturate")
            << 0 << QStringList{"1e30", "0", "5", "5"} << "" << QList<long long>{2147483647, 0, 5, 5};
    }
    void cropRequestExamples() {
        QFETCH(int, unit);
        QFETCH(QStringList, xywh);
        QFETCH(QString, newDpi);
        QFETCH(QList<long long>, ltwh);
        EngineSettings s =
            cropIn(unit, qPrintable(xywh[0]), qPrintable(xywh[1]), qPrintable(xywh[2]), qPrintable(xywh[3]));
        // The comma joins both assignments under the one condition. Without a new DPI the settings
        // stay at encodedpi 0 and the DPI of a fresh FileWork is used.
        if (!newDpi.isEmpty()) s.encodedpi = 1, s.encodeNewDPI = newDpi;
        FileWork work;
        const engine::CropRequest r = engine::cropRequest(s, work, 400, 300);
        // applies says only that the mode and unit call for a crop, not that any pixel will be
        // left.
        QVERIFY(r.applies);
        // The extra parentheses keep the commas in the braces from being taken as further macro
        // arguments.
        QCOMPARE((QList<long long>{r.left, r.top, r.width, r.height}), ltwh);
    }

    // There are two kinds of crop that does not run. In another mode or with an unknown unit it is
    // left out and the file goes on; a valid request that leaves no pixel makes the file fail.
    // Both hand back the input image.
    void cropThatDoesNotRun_data() {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QStringList>("xywh");
        QTest::addColumn<bool>("fails"); // nothing left to write: the file fails
        QTest::newRow("resize mode scale") << 1 << 0 << QStringList{"2", "2", "5", "5"} << false;
        QTest::newRow("unknown unit") << 2 << 7 << QStringList{"2", "2", "5", "5"} << false;
        // The fixture is 31 wide, so its last column is 30 and a crop from 31 has nothing to take.
        QTest::newRow("left at the width") << 2 << 0 << QStringList{"31", "0", "5", "5"} << true;
        QTest::newRow("top below the image") << 2 << 0 << QStringList{"0", "40", "5", "5"} << true;
        QTest::newRow("height 0") << 2 << 0 << QStringList{"0", "0", "5", "0"} << true;
        QTest::newRow("negative width") << 2 << 0 << QStringList{"0", "0", "-5", "5"} << true;
        // Columns -10 to -6 all lie outside, so unlike the negative left further up nothing
        // remains after the cut.
        QTest::newRow("left of the image") << 2 << 0 << QStringList{"-10", "0", "5", "5"} << true;
        // 0.2 * 72 / 25.4 = 0.57, whose whole number is 0.
        QTest::newRow("mm too small for a pixel") << 2 << 3 << QStringList{"0", "0", "0.2", "5"} << true;
    }
    void cropThatDoesNotRun() {
        QFETCH(int, resolution);
        QFETCH(int, unit);
        QFETCH(QStringList, xywh);
        QFETCH(bool, fails);
        EngineSettings s =
            cropIn(unit, qPrintable(xywh[0]), qPrintable(xywh[1]), qPrintable(xywh[2]), qPrintable(xywh[3]));
        // cropIn sets mode 2, so the mode of the row has to be put in afterwards.
        s.encodeResolution = resolution;
        FileWork work;
        const CIImage in(coordinates());
        const CIImage out = engine::DoFilter(s, work, in, true, true);
        QVERIFY(out.isSameAs(in)); // never an empty image
        // A crop that leaves nothing is told through fatal alone and must not appear among the
        // problems, which do not stop a file.
        QVERIFY(work.problems.isEmpty());
        QCOMPARE(!work.fatal.isEmpty(), fails);
        if (fails) QVERIFY2(work.fatal.contains("leaves nothing"), qPrintable(work.fatal));
    }

    // The output must be the same image as the input, which shows that no row ran at all, not even
    // one that changes nothing. The alpha band is there to show that it does not set off any work
    // either.
    void neutralSettingsReturnTheInput() {
        FileWork work;
        const CIImage in(withAlpha(colourful()));
        QVERIFY(engine::DoFilter(neutral(), work, in, true, true).isSameAs(in));
        QVERIFY(work.problems.isEmpty());
    }

    // Lion and Mavericks are passed as flags, so both sides of each version condition can be
    // tested on any system. Where a row depends on one flag, only that flag is switched off and
    // the other stays on.
    void eachRowRunsUnderItsCondition_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("lion");
        QTest::addColumn<bool>("mavericks");
        QTest::addColumn<bool>("runs");
        // The name serves twice: with the flags added it labels the row, and on its own it is the
        // key into the map of changes. It must therefore match a key there exactly.
        auto add = [](const char* name, bool lion, bool mav, bool runs) {
            QTest::addRow("%s%s%s", name, lion ? "" : " (no Lion)", mav ? "" : " (no Mavericks)")
                << QString(name) << lion << mav << runs;
        };
        // Photo effects depend on the Mavericks flag alone, so Lion stays true in both calls.
        for (const char* r : {"photo effect 1", "photo effect 8"})
            add(r, true, true, true), add(r, true, false, false);
        // Only 1 to 8 name an effect. 0, 9 and -1 must leave the image alone and must not fail.
        add("photo effect 0", true, true, false);
        add("photo effect 9", true, true, false);
        add("photo effect -1", true, true, false);
        for (const char* r :
             {"brightness 150", "contrast 0", "saturation 0", "unsharp 50", "posterize 48", "edges 100",
              "noise level 50", "noise sharpness only", "blur 50", "sharpen luminance 100", "sepia 50",
              "line overlay", "invert", "comic", "exposure 100", "gamma 0", "gamma 150", "hue 300"}) {
            add(r, true, true, true);
            add(r, false, false, true); // independent of the system version
        }
        // Highlight and vibrance need Lion. Mavericks stays true in the second call, so it cannot
        // stand in for the missing flag.
        add("highlight 50", true, true, true);
        add("highlight 50", false, true, false);
        // Shadow alone brightens the shadows; it needs no HighLight amount.
        add("highlight 0, shadow 50", true, true, true);
        add("highlight 0, shadow 50", false, true, false);
        add("vibrance 50", true, true, true);
        add("vibrance 50", false, true, false);
        // Rows resting at their neutral value must not run even though both flags are on.
        add("gamma 75", true, true, false);
        add("exposure 0", true, true, false);
        add("hue 0", true, true, false);
    }
    void eachRowRunsUnderItsCondition() {
        QFETCH(QString, row);
        QFETCH(bool, lion);
        QFETCH(bool, mavericks);
        QFETCH(bool, runs);
        // Each entry changes just what its name says on top of the neutral settings. The shadow
        // amount is held in encodeHighLightRadius, despite that name. A row added to the data
        // function needs an entry here.
        static const std::map<QString, Change> changes{
            {"photo effect 1", [](auto& s) { s.encodePhotoEffect = 1; }},
            {"photo effect 8", [](auto& s) { s.encodePhotoEffect = 8; }},
            {"photo effect 0", [](auto& s) { s.encodePhotoEffect = 0; }},
            {"photo effect 9", [](auto& s) { s.encodePhotoEffect = 9; }},
            {"photo effect -1", [](auto& s) { s.encodePhotoEffect = -1; }},
            {"brightness 150", [](auto& s) { s.encodeBrightness = 150; }},
            {"contrast 0", [](auto& s) { s.encoderContrast = 0; }},
            {"saturation 0", [](auto& s) { s.encodeSaturation = 0; }},
            {"unsharp 50", [](auto& s) { s.encodeUnsharpenIntensity = 50; }},
            {"posterize 48", [](auto& s) { s.encodePosterizeLevel = 48; }},
            {"edges 100", [](auto& s) { s.encodeEdgesLevel = 100; }},
            {"noise level 50", [](auto& s) { s.encodeNoisereductionNoiselevel = 50; }},
            {"noise sharpness only", [](auto& s) { s.encodeNoisereductionSharpness = 50; }},
            {"blur 50", [](auto& s) { s.encodeBlurLevel = 50; }},
            {"sharpen luminance 100", [](auto& s) { s.encodeSharpenLuninance = 100; }},
            {"sepia 50", [](auto& s) { s.encodeSepiaTonesLevel = 50; }},
            {"line overlay", [](auto& s) { s.encodeLineOverlayEnable = true; }},
            {"invert", [](auto& s) { s.encodeInvertColors = true; }},
            {"comic", [](auto& s) { s.encodeComicFX = true; }},
            {"exposure 100", [](auto& s) { s.encodeExposureAdjust = 100; }},
            {"exposure 0", [](auto& s) { s.encodeExposureAdjust = 0; }},
            {"gamma 0", [](auto& s) { s.encodeGammaAdjust = 0; }},
            {"gamma 150", [](auto& s) { s.encodeGammaAdjust = 150; }},
            {"gamma 75", [](auto& s) { s.encodeGammaAdjust = 75; }},
            {"hue 300", [](auto& s) { s.encodeHUEAdjust = 300; }},
            {"hue 0", [](auto& s) { s.encodeHUEAdjust = 0; }},
            {"highlight 50", [](auto& s) { s.encodeHighLightLevel = 50; }},
            {"highlight 0, shadow 50",
             [](auto& s) { s.encodeHighLightLevel = 0, s.encodeHighLightRadius = 50; }},
            {"vibrance 50", [](auto& s) { s.encodeVibranceLevel = 50; }},
        };
        EngineSettings s = neutral();
        // at() throws for a name that is not in the map, so a misspelt row cannot pass as one that
        // changes nothing.
        changes.at(row)(s);
        FileWork work;
        const CIImage in(colourful());
        const CIImage out = engine::DoFilter(s, work, in, lion, mavericks);
        // Checked before the pixels are touched, so that a failed filter shows its own error text.
        QVERIFY2(!out.isNull(), qPrintable(out.error()));
        QVERIFY2(work.problems.isEmpty(), qPrintable(work.problems.join('\n')));
        // A row that runs may add an alpha band, so only the first three bands are compared with
        // the three-band input. A row that does not run must return the very same image, which is
        // stricter than equal pixels.
        if (runs)
            QVERIFY(maxDiff(out.pixels().extract_band(0, VImage::option()->set("n", 3)), in.pixels()) > 0);
        else
            QVERIFY(out.isSameAs(in));
    }

    void photoEffectRowAppliesTheEffectItNames_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("effect");
        const char* names[] = {"Instant", "Fade", "Chrome", "Mono", "Noir", "Process", "Tonal", "Transfer"};
        // Setting values start at 1, since 0 means no effect: index 0, Instant, is row 1 and index
        // 7, Transfer, is row 8.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%d %s", i + 1, names[i]) << i + 1 << QString(names[i]);
    }
    void photoEffectRowAppliesTheEffectItNames() {
        QFETCH(int, row);
        QFETCH(QString, effect);
        // The reference pictures are made by calling each filter class directly, without the
        // chain. The order of the names in the data function is thus the only link between number
        // and effect.
        static const std::map<QString, std::function<CIImage(const CIImage&)>> direct{
            {"Instant",
             [](const CIImage& i) {
                 CIPhotoEffectInstant f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Fade",
             [](const CIImage& i) {
                 CIPhotoEffectFade f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Chrome",
             [](const CIImage& i) {
                 CIPhotoEffectChrome f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Mono",
             [](const CIImage& i) {
                 CIPhotoEffectMono f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Noir",
             [](const CIImage& i) {
                 CIPhotoEffectNoir f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Process",
             [](const CIImage& i) {
                 CIPhotoEffectProcess f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Tonal",
             [](const CIImage& i) {
                 CIPhotoEffectTonal f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
            {"Transfer",
             [](const CIImage& i) {
                 CIPhotoEffectTransfer f;
                 f.inputImage = i;
                 return f.outputImage();
             }},
        };
        EngineSettings s = neutral();
        s.encodePhotoEffect = row;
        FileWork work;
        const CIImage in(colourful());
        const VImage out = engine::DoFilter(s, work, in, true, true).pixels();
        // QCOMPARE allows doubles a small relative difference, but against 0.0 only an exact 0
        // passes, so the pictures must be identical.
        QCOMPARE(maxDiff(out, direct.at(effect)(in).pixels()), 0.0);
        // And no other look gives the same picture.
        for (const auto& [name, f] : direct)
            if (name != effect) QVERIFY2(maxDiff(out, f(in).pixels()) > 0, qPrintable(name));
    }

    void invertColorsInvertsAndKeepsAlpha() {
        EngineSettings s = neutral();
        s.encodeInvertColors = true;
        FileWork work;
        const VImage src = withAlpha(colourful());
        const VImage out = engine::DoFilter(s, work, CIImage(src), true, true).pixels();
        QCOMPARE(out.bands(), 4);
        // Takes the three colour bands and leaves alpha out, as the two are held to different
        // rules below.
        const auto n3 = [](const VImage& v) { return v.extract_band(0, VImage::option()->set("n", 3)); };
        // For 8-bit values the inverse is 255 - v, so 50 becomes 205. No rounding is allowed for.
        QCOMPARE(maxDiff(n3(out), 255.0 - n3(src)), 0.0);
        // If alpha were inverted as well, opaque parts would turn transparent.
        QCOMPARE(maxDiff(out[3], src[3]), 0.0);
    }

    void gammaHasNoJumpAtItsNeutralValue_data() {
        QTest::addColumn<int>("gamma");
        QTest::addColumn<double>("maxStep");
        // One slider step from neutral is a power of 74/75 or 76/75: a few levels at most.
        QTest::newRow("74") << 74 << 4.0;
        QTest::newRow("76") << 76 << 4.0;
        QTest::newRow("75") << 75 << 0.0;
    }
    void gammaHasNoJumpAtItsNeutralValue() {
        QFETCH(int, gamma);
        QFETCH(double, maxStep);
        EngineSettings s = neutral();
        s.encodeGammaAdjust = gamma;
        FileWork work;
        const CIImage in(colourful());
        const CIImage out = engine::DoFilter(s, work, in, true, true);
        const double d = maxDiff(out.pixels(), in.pixels());
        QVERIFY2(d <= maxStep, qPrintable(QString::number(d)));
        // The upper limit alone would also pass if the row had not run, so a step off neutral must
        // change something.
        if (gamma != 75) QVERIFY(d > 0);
    }

    void gammaFollowsTheSharedFormula() {
        // The engine's direction: above 75 darkens; the power is the one the preview uses.
        EngineSettings s = neutral();
        s.encodeGammaAdjust = 150;
        FileWork work;
        const CIImage in(colourful());
        CIGammaAdjust g;
        g.inputImage = in;
        // The power comes from the shared function and is not written out here, so the engine and
        // the direct filter can differ only if the engine works out its power in another way.
        g.inputPower = CIGammaAdjust::powerForSlider(150);
        const VImage out = engine::DoFilter(s, work, in, true, true).pixels();
        QCOMPARE(maxDiff(out, g.outputImage().pixels()), 0.0);
        // This fixes the direction, which the comparison alone would not: at 150 the power is 150
        // / 75 = 2, and a value of 0.5 falls to 0.25.
        QVERIFY(out.avg() < in.pixels().avg());
    }

    void rowsRunInTheirOrder() {
        // Sepia (row 9) comes before invert (row 13): the result is the inverted sepia image.
        EngineSettings s = neutral();
        s.encodeSepiaTonesLevel = 100;
        s.encodeInvertColors = true;
        FileWork work;
        const CIImage in(colourful());
        // The expected picture is built by hand in the same order. Sepia of an inverted image
        // differs from an inverted sepia image, so swapping the two rows would fail the
        // comparison.
        CISepiaTone sepia;
        sepia.inputImage = in;
        CIColorInvert inv;
        inv.inputImage = sepia.outputImage();
        QCOMPARE(maxDiff(engine::DoFilter(s, work, in, true, true).pixels(), inv.outputImage().pixels()),
                 0.0);
    }

    void cropRunsBeforeTheFilters() {
        EngineSettings s = cropIn(0, "2", "3", "10", "5");
        s.encodeInvertColors = true;
        FileWork work;
        const CIImage out = engine::DoFilter(s, work, CIImage(coordinates()), true, true);
        // The top-left pixel of the crop is source pixel (2, 3), whose bands are 2, 3 and 50.
        // Inverted, they are 253, 252 and 205.
        QCOMPARE(out.pixels().getpoint(0, 0), (std::vector<double>{253, 252, 205}));
    }
};

// Supplies a main() without a graphical application, so the tests also run where there is no
// display.
QTEST_GUILESS_MAIN(TestFilterChain)
#include "test_filterchain.moc"
