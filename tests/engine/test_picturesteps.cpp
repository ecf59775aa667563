// The engine's picture steps: target sizes in every unit, turn and mirror order, levels,
// transparency, watermark placement and the problems a file gets instead of a failed run.

#include "engine/PictureSteps.h"

#include <QTemporaryDir>
#include <QtTest>

using engine::EngineSettings;
using engine::FileWork;
using vips::VImage;

namespace {

// Every pixel carries its own position: red is 20x + 5 and green 20y + 5, so (6, 4) holds 125, 85,
// 77 and a moved pixel can be traced to where it came from. The cast clips at 255, so coordinates
// from 13 on can no longer be told apart.
VImage xyFixture(int w, int h, bool alpha = false) {
    VImage xy = VImage::xyz(w, h);
    VImage img = VImage::bandjoin(
        {xy.extract_band(0) * 20 + 5, xy.extract_band(1) * 20 + 5, VImage::black(w, h) + 77});
    if (alpha) img = img.bandjoin(255 - xy.extract_band(0));
    // The arithmetic above leaves float pixels, so they go back to 8 bits and get the sRGB label
    // by hand; the label changes no value.
    return img.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The length of px sets the number of bands, as one constant is added to each band of a black
// picture: three values give plain RGB, a fourth gives transparency.
VImage solid(int w, int h, std::vector<double> px) {
    return (VImage::black(w, h, VImage::option()->set("bands", int(px.size()))) + px)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// No profile: the picture pass keeps the pixel values, so probes compare exactly.
imaging::Image plain(const VImage& px) {
    return imaging::Image(px, {});
}

// One double per band whatever the pixel format, so 8-bit and 16-bit probes compare through the
// same helper.
std::vector<double> at(const imaging::Image& img, int x, int y) {
    return img.pixels().getpoint(x, y);
}

FileWork srgbWork() {
    FileWork w;
    w.Kcolorprofile = "sRGB IEC61966-2.1";
    return w;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// of its _data partner. The step tests share one contract: a step returns an image, sets
// diduseRBPicture in FileWork when it drew, and on trouble adds a line to problems and hands back
// its input.
class TestPictureSteps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the other slots, which call vips directly to build their fixtures.
    void initTestCase() { imaging::ensureVips(); }

    void scaleTarget_data() {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<bool>("heightFixed");
        QTest::addColumn<bool>("fit");
        QTest::addColumn<bool>("downOnly");
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<int>("encodedpi");
        QTest::addColumn<QString>("newDpi");
        QTest::addColumn<long long>("tw");
        QTest::addColumn<long long>("th");
        QTest::addColumn<int>("dpiAfter");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("alert");
        // The values must be streamed in the order of the addColumn calls and with their exact
        // types, hence the QString around nd. The last two parameters default to false, so a row
        // names skip and alert only when it expects one of them.
        auto row = [](const char* name, int unit, bool keep, bool hf, bool fit, bool down, int sw, int sh,
                      int W, int H, int dpi, int edpi, const char* nd, long long tw, long long th,
                      int dpiAfter, bool skip = false, bool alert = false) {
            QTest::newRow(name) << unit << keep << hf << fit << down << sw << sh << W << H << dpi << edpi
                                << QString(nd) << tw << th << dpiAfter << skip << alert;
        };
        // 2000 * 1000 / 3000 is 666.67; in pixels the side that follows is cut to 666.
        row("px keep width truncates", 0, true, false, false, false, 3000, 2000, 1000, 0, 72, 0, "", 1000,
            666, 72);
        // The same ratio in centimetres rounds instead: 10 cm at 254 dpi is 10 / 2.54 * 254 =
        // 1000, and 666.67 becomes 667.
        row("cm keep width rounds", 4, true, false, false, false, 3000, 2000, 10, 0, 254, 0, "", 1000, 667,
            254);
        row("px keep width 800", 0, true, false, false, false, 4000, 3000, 800, 0, 72, 0, "", 800, 600, 72);
        row("px keep height 600", 0, true, true, false, false, 4000, 3000, 0, 600, 72, 0, "", 800, 600, 72);
        // The 999 is there to be ignored: with the ratio kept and the width leading, the height is
        // 3000 * 50% = 1500.
        row("percent keep width", 1, true, false, false, false, 4000, 3000, 50, 999, 72, 0, "", 2000, 1500,
            72);
        row("percent free", 1, false, false, false, false, 4000, 3000, 50, 10, 72, 0, "", 2000, 300, 72);
        row("inch free", 2, false, false, false, false, 640, 480, 2, 3, 300, 0, "", 600, 900, 300);
        // With encodedpi set, the new resolution replaces the file's before inches become pixels:
        // 2 * 150 = 300 and 3 * 150 = 450, and the work record leaves with 150.
        row("inch new dpi", 2, false, false, false, false, 640, 480, 2, 3, 300, 1, "150", 300, 450, 150);
        row("mm at 300", 3, false, false, false, false, 640, 480, 100, 100, 300, 0, "", 1181, 1181, 300);
        row("cm at 72", 4, false, false, false, false, 640, 480, 10, 10, 72, 0, "", 283, 283, 72);
        // 100 mm at 300 dpi is 1181.1, so 1181 high; the width is about 1771.6 and is cut to 1771.
        // Millimetres truncate the following side where centimetres round it.
        row("mm keep height", 3, true, true, false, false, 3000, 2000, 0, 100, 300, 0, "", 1771, 1181, 300);
        // An empty field counts as 72, not as "keep the 300": 2 * 72 = 144 and 3 * 72 = 216.
        row("empty new dpi counts 72", 2, false, false, false, false, 640, 480, 2, 3, 300, 1, "", 144, 216,
            72);
        // A file without a resolution is given 72, which is also written back: 1 / 2.54 * 72 =
        // 28.3, so 28.
        row("zero dpi counts 72", 4, false, false, false, false, 640, 480, 1, 1, 0, 0, "", 28, 28, 72);
        // A target in pixels needs no resolution, so neither the 72 fallback nor the requested 300
        // is applied and dpi stays 0.
        row("pixels leave dpi alone", 0, false, false, false, false, 640, 480, 10, 10, 0, 1, "300", 10, 10,
            0);
        // 100000 * 30000 is 3,000,000,000, more than a 32-bit int holds, and the result of
        // 1181102362 comes out right only if the product is taken in a wider type. No size limit
        // is applied at this stage.
        row("no 32-bit overflow", 4, false, false, false, false, 640, 480, 100000, 1, 30000, 0, "",
            1181102362, 11811, 30000);
        // The source is 640 wide and the target 800, so skip is set; the target is still reported
        // in full, and the caller has to look at skip.
        row("down only narrower source", 0, false, false, false, true, 640, 480, 800, 600, 72, 0, "", 800,
            600, 72, true);
        // Only the width decides: 1000 down to 800 counts as a reduction although the height
        // doubles.
        row("down only taller target", 0, false, false, false, true, 1000, 1000, 800, 2000, 72, 0, "", 800,
            2000, 72);
        // Fitting picks the leading side from the shape of the source and overrides heightFixed:
        // 4000 high becomes 800, and 3000 * 800 / 4000 = 600.
        row("fit portrait takes height", 0, true, false, true, false, 3000, 4000, 800, 800, 72, 0, "", 600,
            800, 72);
        row("fit landscape takes width", 0, true, true, true, false, 4000, 3000, 800, 800, 72, 0, "", 800,
            600, 72);
        row("fit square takes width", 0, true, false, true, false, 2000, 2000, 800, 800, 72, 0, "", 800, 800,
            72);
        // The box is no upper bound for both sides. A landscape source takes the width of 800, and
        // 3200 * 800 / 4000 = 640 passes the requested 600.
        row("fit follower may exceed", 0, true, false, true, false, 4000, 3200, 800, 600, 72, 0, "", 800, 640,
            72);
        // The alert needs all three together: fitting, a physical unit and a portrait source. The
        // next two rows take away the portrait shape and the fitting in turn, and the pixel
        // portrait row above has no physical unit.
        row("fit inch portrait alerts", 2, true, false, true, false, 2000, 3000, 4, 4, 100, 0, "", 266, 400,
            100, false, true);
        row("fit inch landscape silent", 2, true, false, true, false, 3000, 2000, 4, 4, 100, 0, "", 400, 266,
            100);
        row("scale inch portrait silent", 2, true, true, false, false, 2000, 3000, 4, 4, 100, 0, "", 266, 400,
            100);
        // A zero is passed on as it is; refusing it is left to the scaling step, which
        // impossibleSizeIsAProblemNotAFailure covers.
        row("zero width field", 0, false, false, false, false, 640, 480, 0, 10, 72, 0, "", 0, 10, 72);
    }
    void scaleTarget() {
        QFETCH(int, unit);
        QFETCH(bool, keep);
        QFETCH(bool, heightFixed);
        QFETCH(bool, fit);
        QFETCH(bool, downOnly);
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(int, dpi);
        QFETCH(int, encodedpi);
        QFETCH(QString, newDpi);
        EngineSettings s;
        s.encodeUnit = unit;
        s.encodeScaleProportioneel = keep;
        s.encodeHeightFixed = heightFixed;
        s.encodeOnlyScaleDownwards = downOnly;
        s.encodedpi = encodedpi;
        s.encodeNewDPI = newDpi;
        FileWork work;
        work.dpi = dpi;
        // work goes in by reference and its dpi may be changed by the call, which is why dpi is
        // compared afterwards like a result.
        const auto t = engine::scaleTarget(s, work, sw, sh, W, H, fit);
        // QTEST fetches the column under the type of its first argument, so the columns must be
        // declared with the field's own type, here long long.
        QTEST(t.width, "tw");
        QTEST(t.height, "th");
        QTEST(work.dpi, "dpiAfter");
        QTEST(t.skip, "skip");
        QTEST(t.alert, "alert");
    }

    void scalingStep() {
        EngineSettings s;
        s.encodeScaleProportioneel = true;
        FileWork work = srgbWork();
        const imaging::Image in(solid(30, 20, {10, 20, 30}), imaging::ColorSpace::sRGB());
        const imaging::Image out = engine::DoScaling(s, work, in, 10, 0);
        // The width leads and the 0 for the height is ignored: 20 * 10 / 30 = 6.67, cut to 6.
        QCOMPARE(QSize(out.width(), out.height()), QSize(10, 6));
        QVERIFY(work.diduseRBPicture);
        QCOMPARE(out.colorSpace(), imaging::ColorSpace::sRGB());
        QVERIFY(work.problems.isEmpty());
        // Scale Down Only with a wider target: drawn through, not resampled, flag untouched.
        s.encodeOnlyScaleDownwards = true;
        // A fresh record, since the first one already has its flag set and could not show that
        // this call left it alone.
        FileWork up = srgbWork();
        const imaging::Image same = engine::DoScaling(s, up, in, 64, 0);
        QCOMPARE(same.width(), 30);
        QVERIFY(!up.diduseRBPicture);
    }

    void impossibleSizeIsAProblemNotAFailure_data() {
        QTest::addColumn<int>("W");
        QTest::addColumn<int>("H");
        QTest::addColumn<int>("unit");
        QTest::newRow("zero width") << 0 << 10 << 0;
        QTest::newRow("negative height") << 10 << -5 << 0;
        QTest::newRow("too wide") << 40000 << 10 << 0;
        // 1% of 7 is 0.07 and of 5 is 0.05, so both sides end at 0: the range applies to the
        // computed pixels, not to the number typed.
        QTest::newRow("percent below a pixel") << 1 << 1 << 1;
    }
    void impossibleSizeIsAProblemNotAFailure() {
        QFETCH(int, W);
        QFETCH(int, H);
        QFETCH(int, unit);
        EngineSettings s;
        s.encodeUnit = unit;
        FileWork work = srgbWork();
        const imaging::Image in = plain(xyFixture(7, 5));
        const imaging::Image out = engine::DoScaling(s, work, in, W, H);
        QCOMPARE(out.pixels().get_image(), in.pixels().get_image()); // the input itself, untouched
        QCOMPARE(work.problems.size(), 1);
        // The message has to tell the user the permitted range, so its bounds are part of what is
        // checked.
        QVERIFY(work.problems.first().contains("1-32767"));
        QVERIFY(!work.diduseRBPicture);
    }

    void scaleToFitAlerts() {
        int alerts = 0;
        // The hook outlives this slot and the lambda holds a reference to the local counter. It is
        // therefore cleared before the comparison below, because a failing QCOMPARE returns from
        // the function at once.
        engine::setAlertSound([&] { ++alerts; });
        EngineSettings s;
        s.encodeScaleProportioneel = true;
        s.encodeUnit = 2;
        FileWork work = srgbWork();
        // At 2 dpi the 3 inches come to only 6 pixels, which keeps the pictures tiny while still
        // using a physical unit.
        work.dpi = 2;
        // Only this first call may sound: the second source is landscape and the third call scales
        // without fitting.
        engine::DoScalingtoFit(s, work, plain(xyFixture(5, 7)), 3, 3);
        engine::DoScalingtoFit(s, work, plain(xyFixture(7, 5)), 3, 3);
        engine::DoScaling(s, work, plain(xyFixture(5, 7)), 3, 3);
        engine::setAlertSound({});
        QCOMPARE(alerts, 1);
    }

    void rotateAndMirror_data() {
        QTest::addColumn<int>("rotate");
        QTest::addColumn<bool>("hmirror");
        QTest::addColumn<bool>("vmirror");
        QTest::addColumn<QSize>("size");
        // Where the output's top-left, top-right, bottom-left corners come from in the input
        // (0 TL, 1 TR, 2 BL, 3 BR).
        QTest::addColumn<QList<int>>("corners");
        // Four corners hold different colours, and three of them are enough to tell the eight
        // possible turns and mirrors apart. A vertical mirror puts the bottom-left corner (2) at
        // the top left.
        QTest::newRow("none, vertical mirror") << 0 << false << true << QSize(7, 5) << QList<int>{2, 3, 0};
        QTest::newRow("none, horizontal mirror") << 0 << true << false << QSize(7, 5) << QList<int>{1, 0, 3};
        QTest::newRow("90 clockwise") << 1 << false << false << QSize(5, 7) << QList<int>{2, 0, 3};
        QTest::newRow("180") << 2 << false << false << QSize(7, 5) << QList<int>{3, 2, 1};
        QTest::newRow("270 clockwise") << 3 << false << false << QSize(5, 7) << QList<int>{1, 3, 0};
        // Both mirrors together equal a half turn, so 90 + 180 = 270 and the corners match the row
        // above.
        QTest::newRow("90 and both mirrors is 90 counterclockwise")
            << 1 << true << true << QSize(5, 7) << QList<int>{1, 3, 0};
        // Without an angle a free turn moves nothing and leaves the size alone, yet the picture
        // still counts as drawn and the flag is set.
        QTest::newRow("free, empty angle") << 4 << false << false << QSize(7, 5) << QList<int>{0, 1, 2};
    }
    void rotateAndMirror() {
        QFETCH(int, rotate);
        QFETCH(bool, hmirror);
        QFETCH(bool, vmirror);
        QFETCH(QSize, size);
        QFETCH(QList<int>, corners);
        EngineSettings s;
        s.encodeRotate = rotate;
        s.encodeHorizontalMirror = hmirror;
        s.encodeVerticalMirror = vmirror;
        FileWork work;
        const imaging::Image in = plain(xyFixture(7, 5));
        const imaging::Image out = engine::DoRotate(s, work, in);
        QCOMPARE(QSize(out.width(), out.height()), size);
        // Indexed by the numbers in the corners column; 6 and 4 are the last column and row of the
        // 7 x 5 fixture.
        const QPoint inCorner[] = {{0, 0}, {6, 0}, {0, 4}, {6, 4}};
        const QPoint outCorner[] = {{0, 0}, {size.width() - 1, 0}, {0, size.height() - 1}};
        for (int i = 0; i < 3; ++i)
            QCOMPARE(at(out, outCorner[i].x(), outCorner[i].y()),
                     at(in, inCorner[corners[i]].x(), inCorner[corners[i]].y()));
        QVERIFY(work.diduseRBPicture);
        QVERIFY(out.colorSpace().isEmpty()); // untagged stays untagged
    }

    void freeRotationOntoOpaqueWhite() {
        EngineSettings s;
        s.encodeRotate = 4;
        // The trailing word must not stop the number from being read. If the angle fell to 0, the
        // width would stay 21 and the check below would fail.
        s.encodeRotateAngle = "30.5 degrees";
        FileWork work;
        const imaging::Image out = engine::DoRotate(s, work, plain(solid(21, 11, {0, 0, 0, 255})));
        // The result grows to hold the turned picture: 21 * cos 30.5° + 11 * sin 30.5° is about
        // 23.7.
        QVERIFY(out.width() > 21);
        // The corner lies outside the turned black picture, so it shows the fill: white and fully
        // opaque, even though the source has an alpha band.
        QCOMPARE(at(out, 0, 0), (std::vector<double>{255, 255, 255, 255}));
    }

    void levelsStep() {
        FileWork work;
        // Only red gets a narrower input range. Green and blue keep their defaults and must come
        // out unchanged, which shows that the channels are treated separately.
        work.levels.InRangeRedMin = 50;
        work.levels.InRangeRedMax = 200;
        VImage img = solid(4, 1, {0, 0, 0, 0});
        // The reds sit below, on and above the two limits: 40 and 50 become 0, 200 and 230 become
        // 255. The alphas vary from 0 to 255 so that a step that mixes them into the colours would
        // be noticed.
        const std::vector<std::vector<double>> px = {
            {40, 1, 2, 0}, {50, 100, 3, 128}, {200, 7, 250, 255}, {230, 9, 9, 9}};
        // draw_rect paints into the image itself, so the picture, which vips computes only on
        // demand, is first written out to memory of its own.
        img = img.copy_memory();
        for (int x = 0; x < 4; ++x)
            img.draw_rect(px[x], x, 0, 1, 1, VImage::option()->set("fill", true));
        const imaging::Image out = engine::DoHistogram(EngineSettings{}, work, plain(img));
        const double expectedRed[] = {0, 0, 255, 255};
        for (int x = 0; x < 4; ++x) {
            const auto p = at(out, x, 0);
            QCOMPARE(p[0], expectedRed[x]);
            QCOMPARE(p[1], px[x][1]);
            QCOMPARE(p[2], px[x][2]);
            QCOMPARE(p[3], px[x][3]); // transparency survives
        }
        QVERIFY(work.diduseRBPicture);
    }

    void passThroughStepsSetTheFlag() {
        // Nothing to correct, no alpha: the image only goes through the picture pass.
        for (auto step : {&engine::DoAutoLevel, &engine::RemovePNGAlpha}) {
            FileWork work;
            // A ramp through all 256 values already fills the range, so auto level has nothing to
            // stretch and 100 has to stay 100.
            VImage full = VImage::xyz(256, 1).extract_band(0).cast(VIPS_FORMAT_UCHAR);
            const imaging::Image out =
                step(EngineSettings{}, work, plain(VImage::bandjoin({full, full, full})));
            QCOMPARE(out.bands(), 3);
            QCOMPARE(at(out, 100, 0), (std::vector<double>{100, 100, 100}));
            QVERIFY(work.diduseRBPicture);
        }
        FileWork work;
        // Alpha 0 gives the red no weight at all, so flattening onto white leaves pure white in
        // three bands.
        const imaging::Image flat =
            engine::RemovePNGAlpha(EngineSettings{}, work, plain(solid(3, 3, {255, 0, 0, 0})));
        QCOMPARE(at(flat, 1, 1), (std::vector<double>{255, 255, 255}));
    }

    // Every step keeps the pixels in the space, model and depth they are in: a turn of an
    // Adobe-RGB-like picture gives the same numbers turned, labelled with the same profile; grey
    // and CMYK stay so through the geometric steps.
    void stepsKeepTheColourSpace_data() {
        QTest::addColumn<QString>("model");
        QTest::newRow("RGB in another profile") << "rgb";
        QTest::newRow("grey") << "grey";
        QTest::newRow("CMYK") << "cmyk";
        QTest::newRow("16-bit RGB") << "rgb16";
    }
    void stepsKeepTheColourSpace() {
        QFETCH(QString, model);
        VImage px = xyFixture(7, 5);
        // Grey and CMYK drop this profile again below, because an RGB profile does not describe
        // their bands.
        imaging::ColorSpace cs = imaging::ColorSpace::genericRGB();
        if (model == "grey")
            px = px.extract_band(0).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W)),
            cs = {};
        if (model == "cmyk")
            px = px.bandjoin(px.extract_band(0))
                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK)),
            cs = {};
        // Multiplying by 257 spreads 0-255 over 0-65535, and the 3 moves the values off that grid:
        // 5 becomes 1288, which a detour through 8 bits would bring back as 1285.
        if (model == "rgb16")
            px = (px.cast(VIPS_FORMAT_USHORT) * 257 + 3)
                     .cast(VIPS_FORMAT_USHORT)
                     .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
        const imaging::Image in(px, cs);
        EngineSettings s;
        s.encodeRotate = 2;
        s.encodeHorizontalMirror = true;
        FileWork work;
        const imaging::Image turned =
            engine::DoRotate(s, work, in); // a half turn and a mirror: top and bottom swap
        QCOMPARE(turned.colorSpace(), cs);
        QCOMPARE(turned.bands(), in.bands());
        QCOMPARE(turned.pixels().format(), in.pixels().format());
        // The half turn brings (3, 4) to (3, 0), and the mirror keeps it there because 3 is the
        // middle of seven columns.
        QCOMPARE(at(turned, 3, 0), at(in, 3, 4));
        // Clears the turn and the mirror before the second step. The work record is kept, so the
        // check on problems at the end speaks for both steps.
        s = EngineSettings{};
        s.encodeScaleProportioneel = false;
        const imaging::Image scaled = engine::DoScaling(s, work, in, 14, 10);
        QCOMPARE(scaled.colorSpace(), cs);
        QCOMPARE(scaled.bands(), in.bands());
        QCOMPARE(scaled.pixels().format(), in.pixels().format());
        QVERIFY(work.problems.isEmpty());
    }

    void watermarkPosition_data() {
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QSize>("mark");
        QTest::addColumn<QPoint>("expected");
        // Percentages are taken of the image alone: 50% of 1000 and of 600 put the mark's top-left
        // corner at (500, 300), without subtracting the mark's size.
        QTest::newRow("custom percent") << 0 << "50"
                                        << "50" << QSize(1000, 600) << QSize(100, 50) << QPoint(500, 300);
        QTest::newRow("custom not numeric") << 0 << ""
                                            << "abc" << QSize(1000, 600) << QSize(100, 50) << QPoint(0, 0);
        // 33.3% of 101 is 33.6 and 0.5% of 99 is 0.495; both lose their fraction, giving 33 and 0.
        QTest::newRow("custom fraction dropped") << 0 << "33.3"
                                                 << "0.5" << QSize(101, 99) << QSize(5, 5) << QPoint(33, 0);
        QTest::newRow("top left margin") << 1 << ""
                                         << "" << QSize(1000, 600) << QSize(100, 50) << QPoint(10, 10);
        // Corner positions keep 10 pixels from the edge: 1000 - 100 - 10 = 890.
        QTest::newRow("top right") << 2 << ""
                                   << "" << QSize(1000, 600) << QSize(100, 50) << QPoint(890, 10);
        QTest::newRow("centre odd") << 3 << ""
                                    << "" << QSize(101, 601) << QSize(50, 50) << QPoint(25, 275);
        // (50 - 55) / 2 is -2.5 and becomes -2, so halves are cut towards zero on the negative
        // side too.
        QTest::newRow("centre negative") << 3 << ""
                                         << "" << QSize(50, 50) << QSize(55, 55) << QPoint(-2, -2);
        QTest::newRow("bottom left") << 4 << ""
                                     << "" << QSize(1000, 600) << QSize(100, 50) << QPoint(10, 540);
        QTest::newRow("bottom right") << 5 << ""
                                      << "" << QSize(1000, 600) << QSize(100, 50) << QPoint(890, 540);
        // 100 - 150 - 10 = -60: a mark wider than the image is not pushed back inside but starts
        // left of it.
        QTest::newRow("top right larger mark") << 2 << ""
                                               << "" << QSize(100, 100) << QSize(150, 20) << QPoint(-60, 10);
    }
    void watermarkPosition() {
        QFETCH(int, pos);
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(QSize, image);
        QFETCH(QSize, mark);
        EngineSettings s;
        s.VideoWatermarkPos = pos;
        s.WatermarkPosLeft = left;
        s.WatermarkPosTop = top;
        // This local hides the pixel helper of the same name for the rest of the slot.
        const auto at =
            engine::watermarkPosition(s, image.width(), image.height(), mark.width(), mark.height());
        QVERIFY(at);
        QTEST(*at, "expected");
        // A position outside 0-5 yields no point at all, which is different from the valid point
        // (0, 0).
        s.VideoWatermarkPos = 6;
        QVERIFY(!engine::watermarkPosition(s, 10, 10, 1, 1));
    }

    void imageWatermark() {
        QTemporaryDir dir;
        // Brackets in the name must not be read as load options.
        const QString path = dir.filePath("mark[page=3].png");
        solid(5, 3, {255, 0, 0}).write_to_file(path.toUtf8().constData());
        EngineSettings s;
        s.EncodeVideoWaterMarkFile = path;
        s.VideoWatermarkPos = 1;
        // 100 means fully opaque, so the mark's colour can be compared exactly.
        s.encoderWatermarktransparency = 100;
        FileWork work = srgbWork();
        const imaging::Image base = plain(solid(40, 30, {255, 255, 255}));
        imaging::Image out = engine::addWaterMark(s, work, base);
        QVERIFY2(work.problems.isEmpty(), qPrintable(work.problems.join('\n')));
        QCOMPARE(at(out, 10, 10), (std::vector<double>{255, 0, 0}));
        // The 5 x 3 mark at (10, 10) ends at (14, 12), and x = 15 is the first column that stays
        // white.
        QCOMPARE(at(out, 14, 12), (std::vector<double>{255, 0, 0}));
        QCOMPARE(at(out, 15, 10), (std::vector<double>{255, 255, 255}));
        QVERIFY(work.diduseRBPicture);
        // A quarter turn places the turned (3 x 5) picture.
        s.encodeWatermarkRotate = 1;
        out = engine::addWaterMark(s, work, base);
        // Turned, the mark covers x 10-12 and y 10-14, so (12, 14) is now its last pixel and (13,
        // 10), red before, is white.
        QCOMPARE(at(out, 12, 14), (std::vector<double>{255, 0, 0}));
        QCOMPARE(at(out, 13, 10), (std::vector<double>{255, 255, 255}));
        // Half opacity: an even mix with the image.
        s.encodeWatermarkRotate = 0;
        s.encoderWatermarktransparency = 50;
        out = engine::addWaterMark(s, work, base);
        // Green mixes 0 and 255 to 127.5, which no 8-bit value can hold; the tolerance allows for
        // rounding on the way.
        QVERIFY(std::abs(at(out, 11, 11)[1] - 127.5) <= 1.5);
    }

    void missingWatermarkFileLeavesTheImage() {
        EngineSettings s;
        s.EncodeVideoWaterMarkFile = "/nonexistent/mark.png";
        s.VideoWatermarkPos = 1;
        FileWork work;
        const imaging::Image in = plain(xyFixture(7, 5));
        const imaging::Image out = engine::addWaterMark(s, work, in);
        QCOMPARE(out.pixels().get_image(), in.pixels().get_image());
        QCOMPARE(work.problems.size(), 1);
        QVERIFY(!work.diduseRBPicture);
        // A file that is not a picture is a problem too, not a failed run.
        QTemporaryDir dir;
        QFile f(dir.filePath("not.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not an image");
        // Closing flushes the text to disk, so the step finds a readable file that is not an
        // image.
        f.close();
        s.EncodeVideoWaterMarkFile = f.fileName();
        engine::addWaterMark(s, work, in);
        // The same record is used for both attempts, so problems add up instead of replacing each
        // other.
        QCOMPARE(work.problems.size(), 2);
    }

    void textWatermark() {
        EngineSettings s;
        s.encodeWatermarkTextFontSize = "96";
        s.encodeWatermarkTextFont = "System";
        s.WatermarkTextFontColor = QColor(255, 0, 0);
        s.VideoWatermarkPos = 1;
        s.encoderWatermarktransparency = 100;
        FileWork work;
        const imaging::Image base = plain(solid(400, 200, {255, 255, 255}));
        const imaging::Image out = engine::addWaterMarkText(s, work, base, "Hi");
        QVERIFY2(work.problems.isEmpty(), qPrintable(work.problems.join('\n')));
        QVERIFY(work.diduseRBPicture);
        // Ink only inside the 120-pixel-high text picture at (10, 10).
        const VImage red = (out.pixels().extract_band(1) < 128);
        QVERIFY(red.extract_area(0, 10, 400, 120).max() > 0);
        // The text picture ends at row 10 + 120 = 130, so nothing may be drawn from there down.
        QCOMPARE(red.extract_area(0, 130, 400, 70).max(), 0.0);
        QCOMPARE(red.extract_area(0, 0, 10, 200).max(), 0.0);
        // Size 0 or empty text: no watermark, no problem, the image as it was.
        for (const char* size : {"0", "", "abc"}) {
            s.encodeWatermarkTextFontSize = size;
            // A new record for each size, so that neither a problem nor a flag can carry over from
            // another round.
            FileWork w;
            const imaging::Image same = engine::addWaterMarkText(s, w, base, "Hi");
            QCOMPARE(same.pixels().get_image(), base.pixels().get_image());
            QVERIFY(w.problems.isEmpty() && !w.diduseRBPicture);
        }
    }

    void outOfRangeSourceIsAProblem() {
        FileWork work;
        // 40000 is beyond the limit of 32767, so the step refuses the source itself and returns it
        // at full width.
        const imaging::Image huge =
            plain(VImage::black(40000, 1, VImage::option()->set("bands", 3)).cast(VIPS_FORMAT_UCHAR));
        const imaging::Image out = engine::DoRotate(EngineSettings{}, work, huge);
        QCOMPARE(out.width(), 40000);
        QCOMPARE(work.problems.size(), 1);
        QVERIFY(!work.diduseRBPicture);
    }
};

// The class sits in a .cpp file, so the moc output has to be included after it; otherwise its
// meta-object code would be missing at link time.
QTEST_MAIN(TestPictureSteps)
#include "test_picturesteps.moc"
