// The picture operations on small made-up images: exact sizes, turn directions, identities,
// levels curves, transparency handling, compositing and the text picture.

#include "imaging/Image.h"
#include "imaging/ops/Composite.h"
#include "imaging/ops/Flatten.h"
#include "imaging/ops/Levels.h"
#include "imaging/ops/QtBridge.h"
#include "imaging/ops/RenderRGB.h"
#include "imaging/ops/RotateWithMask.h"
#include "imaging/ops/Stretch.h"
#include "imaging/ops/TextPicture.h"
#include "imaging/ops/Turn.h"

#include <QFontMetricsF>
#include <QtTest>

using vips::VImage;

namespace {

// Odd, prime-sized and asymmetric: every pixel's colour names its position.
VImage xyFixture(int w = 7, int h = 5, bool alpha = false) {
    // xyz gives x in band 0 and y in band 1, so pixel 3,2 becomes 65, 45, 77. Coordinates up to 12
    // fit a byte (12 * 20 + 5 = 245); beyond that the cast clips to 255 and colours repeat. The 31
    // x 17 picture of the mask test does so, but there just sizes and alpha are checked.
    VImage xy = VImage::xyz(w, h);
    VImage r = xy.extract_band(0) * 20 + 5;
    VImage g = xy.extract_band(1) * 20 + 5;
    VImage b = VImage::black(w, h) + 77;
    VImage img = VImage::bandjoin({r, g, b});
    // Alpha falls by one for each step right or down, so an operation that moves the colours but
    // not the alpha is noticed.
    if (alpha) img = img.bandjoin(255 - xy.extract_band(0) - xy.extract_band(1));
    // The arithmetic above gives float bands; the cast brings them back to bytes, and the copy
    // sets the colour tag without changing any pixel.
    return img.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// The number of entries in px sets the number of bands: one or two are tagged as grey, more as
// sRGB. Four entries therefore mean RGB with alpha unless the caller sets another tag, as the CMYK
// test does.
VImage solid(int w, int h, std::vector<double> px) {
    VImage img = VImage::black(w, h, VImage::option()->set("bands", int(px.size()))) + px;
    return img.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation",
                                    px.size() <= 2 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB));
}

// draw_rect paints in place: work on a private copy.
VImage withRect(const VImage& img, std::vector<double> ink, int l, int t, int w, int h) {
    VImage out = img.copy_memory();
    out.draw_rect(ink, l, t, w, h, VImage::option()->set("fill", true));
    return out;
}

// One double per band whatever the pixel format, which is why expected values are written as
// doubles.
std::vector<double> at(const VImage& img, int x, int y) {
    return img.getpoint(x, y);
}

// Names the first differing pixel, so a failure says where.
QString firstDifference(const VImage& a, const VImage& b) {
    // Shapes must agree before the loop, which takes its bounds from a and would read outside a
    // smaller b.
    if (a.width() != b.width() || a.height() != b.height() || a.bands() != b.bands())
        return QStringLiteral("shape %1x%2x%3 vs %4x%5x%6")
            .arg(a.width())
            .arg(a.height())
            .arg(a.bands())
            .arg(b.width())
            .arg(b.height())
            .arg(b.bands());
    // Scans row by row, so the pixel named is the leftmost one in the topmost row that differs.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (at(a, x, y) != at(b, x, y)) return QStringLiteral("pixel %1,%2").arg(x).arg(y);
    // A null string means the pictures are equal; callers compare with QString().
    return {};
}

} // namespace

class TestOps : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { imaging::ensureVips(); }

    void stretchGivesExactSize_data() {
        QTest::addColumn<int>("sw");
        QTest::addColumn<int>("sh");
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        // The factors are 2.02 across and 2.03 down, so one scale for both sides, or a rounded
        // one, could miss the exact size.
        QTest::newRow("down odd") << 101 << 67 << 50 << 33;
        QTest::newRow("down to one") << 7 << 5 << 1 << 1;
        QTest::newRow("up") << 13 << 7 << 29 << 11;
        QTest::newRow("one pixel up") << 1 << 1 << 5 << 4;
        QTest::newRow("thirds") << 300 << 200 << 100 << 66;
        // Shrinks across and grows down in the same call.
        QTest::newRow("mixed") << 31 << 17 << 10 << 40;
    }
    void stretchGivesExactSize() {
        QFETCH(int, sw);
        QFETCH(int, sh);
        QFETCH(int, tw);
        QFETCH(int, th);
        // The half-transparent round shows whether colours survive when alpha takes part in the
        // averaging.
        for (bool alpha : {false, true}) {
            // A flat colour must stay that colour: area averaging of equal values.
            const VImage in = solid(
                sw, sh, alpha ? std::vector<double>{10, 200, 30, 128} : std::vector<double>{10, 200, 30});
            QString err;
            auto out = imaging::stretch(in, tw, th, &err);
            QVERIFY2(out, qPrintable(err));
            QCOMPARE(out->width(), tw);
            QCOMPARE(out->height(), th);
            QCOMPARE(out->bands(), in.bands());
            QCOMPARE(out->format(), VIPS_FORMAT_UCHAR);
            // The corners would show a border mixed in from outside the picture. For a 1 x 1
            // target the three points are the same pixel.
            for (auto [x, y] : {std::pair{0, 0}, {tw - 1, th - 1}, {tw / 2, th / 2}}) {
                const auto px = at(*out, x, y);
                // Each band may be off by one, to allow for rounding.
                for (int b = 0; b < in.bands(); ++b)
                    QVERIFY(std::abs(px[b] - at(in, 0, 0)[b]) <= 1);
            }
        }
    }

    void stretchRefusesBadSizes_data() {
        QTest::addColumn<int>("tw");
        QTest::addColumn<int>("th");
        QTest::newRow("zero width") << 0 << 5;
        QTest::newRow("negative height") << 5 << -3;
        // One above the largest side that the message names.
        QTest::newRow("too wide") << 32768 << 1;
    }
    void stretchRefusesBadSizes() {
        QFETCH(int, tw);
        QFETCH(int, th);
        QString err;
        QVERIFY(!imaging::stretch(xyFixture(), tw, th, &err));
        // The message has to tell the permitted range, not just that the call failed.
        QVERIFY(err.contains("1-32767"));
    }

    void quarterTurns_data() {
        QTest::addColumn<int>("quarters");
        QTest::newRow("90 clockwise") << 1;
        QTest::newRow("180") << 2;
        QTest::newRow("270 clockwise") << 3;
    }
    void quarterTurns() {
        QFETCH(int, quarters);
        const VImage in = xyFixture(7, 5);
        const int W = 7, H = 5;
        auto out = imaging::quarterTurn(in, quarters);
        QVERIFY(out);
        for (int y = 0; y < out->height(); ++y)
            for (int x = 0; x < out->width(); ++x) {
                // Works backwards, from each output pixel to the source pixel it must come from.
                // For one clockwise turn of the 7 x 5 picture, output 0,0 comes from source 0,4:
                // the bottom left corner moves to the top left.
                QPoint src;
                if (quarters == 1) src = QPoint(y, H - 1 - x); // the left edge goes to the top
                if (quarters == 2) src = QPoint(W - 1 - x, H - 1 - y);
                if (quarters == 3) src = QPoint(W - 1 - y, x); // the right edge goes to the top
                QCOMPARE(at(*out, x, y), at(in, src.x(), src.y()));
            }
    }

    void identities() {
        const VImage in = xyFixture(11, 7, true);
        VImage img = in;
        // Passes through 7 x 11 and back to 11 x 7. A turn that lost or resampled a single pixel
        // would show after the fourth step.
        for (int i = 0; i < 4; ++i)
            img = *imaging::quarterTurn(img, 1);
        QCOMPARE(firstDifference(img, in), QString());
        QCOMPARE(firstDifference(*imaging::mirrorHorizontal(*imaging::mirrorHorizontal(in)), in), QString());
        QCOMPARE(firstDifference(*imaging::mirrorVertical(*imaging::mirrorVertical(in)), in), QString());
        // Mirroring twice would also pass if the mirror did nothing, so one single mirror is
        // checked as well: in a picture 11 wide, column 0 must come from column 10.
        QCOMPARE(at(*imaging::mirrorHorizontal(in), 0, 2), at(in, 10, 2));
        QCOMPARE(at(*imaging::mirrorVertical(in), 3, 0), at(in, 3, 6));
        // Angles that are whole quarter turns take the exact turn.
        QCOMPARE(firstDifference(*imaging::rotateByAngle(in, 450, {255, 255, 255, 255}),
                                 *imaging::quarterTurn(in, 1)),
                 QString());
        // No turn at all must neither resample the picture nor let the background in.
        QCOMPARE(firstDifference(*imaging::rotateByAngle(in, 0, {255, 255, 255, 255}), in), QString());
    }

    void freeRotationTurnsClockwiseOntoBackground() {
        // A dark block above the centre of a white square.
        VImage img = withRect(solid(41, 41, {255, 255, 255}), {0, 0, 0}, 18, 2, 5, 8);
        // The block's centre lies 14.5 above the middle of the square. Turned by 60 degrees
        // clockwise it ends up about 14.5 * sin 60 = 12.6 to the right, while a turn the other way
        // would put it as far to the left.
        auto out = imaging::rotateByAngle(img, 60, {255, 0, 0});
        QVERIFY(out);
        QVERIFY(out->width() > 41 && out->height() > 41); // the frame holds the whole turn
        // The corner lies outside the turned square and must be the plain background, without any
        // blending.
        QCOMPARE(at(*out, 0, 0), (std::vector<double>{255, 0, 0}));
        // Clockwise on screen: the block moves from the top towards the right.
        double sx = 0, n = 0;
        // White has a high green and the background a high red, so asking for both to be low
        // leaves the black block. sx / n is then its mean column.
        for (int y = 0; y < out->height(); ++y)
            for (int x = 0; x < out->width(); ++x)
                if (at(*out, x, y)[1] < 100 && at(*out, x, y)[0] < 100) sx += x, n += 1;
        // Guards the division below, and fails if the block has vanished.
        QVERIFY(n > 0);
        // The margin of 5 is well below the expected 12.6, so blended edges do not matter.
        QVERIFY2(sx / n > out->width() / 2.0 + 5, "the block should sit right of the centre");
    }

    void levelsCurve_data() {
        QTest::addColumn<int>("inMin");
        QTest::addColumn<int>("inMax");
        QTest::addColumn<int>("outMin");
        QTest::addColumn<int>("outMax");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // The columns are the two input ends, the two output ends, the value looked up and the
        // result.
        QTest::newRow("neutral") << 0 << 255 << 0 << 255 << 77 << 77;
        QTest::newRow("below input") << 50 << 200 << 0 << 255 << 20 << 0;
        QTest::newRow("at input min") << 50 << 200 << 0 << 255 << 50 << 0;
        // (125 - 50) / 150 * 255 is 127.5, which has to round up.
        QTest::newRow("middle") << 50 << 200 << 0 << 255 << 125 << 128;
        QTest::newRow("at input max") << 50 << 200 << 0 << 255 << 200 << 255;
        QTest::newRow("above input") << 50 << 200 << 0 << 255 << 240 << 255;
        QTest::newRow("output low") << 0 << 255 << 100 << 200 << 0 << 100;
        QTest::newRow("output high") << 0 << 255 << 100 << 200 << 255 << 200;
        // With equal ends the slope would divide by zero. The curve becomes a step instead: 128
        // itself still goes to the low end, 129 to the high end.
        QTest::newRow("equal ends below") << 128 << 128 << 0 << 255 << 128 << 0;
        QTest::newRow("equal ends above") << 128 << 128 << 0 << 255 << 129 << 255;
        // The input ends are first limited to 0 and 255, which gives the neutral curve. Used as
        // they stand they would give 265 / 310 * 255, about 218.
        QTest::newRow("out of byte range clamped") << -10 << 300 << 0 << 255 << 255 << 255;
    }
    void levelsCurve() {
        QFETCH(int, inMin);
        QFETCH(int, inMax);
        QFETCH(int, outMin);
        QFETCH(int, outMax);
        QFETCH(int, value);
        QFETCH(int, expected);
        // The curve is a table indexed by the input value; the cast makes the entry comparable
        // with the int column.
        QCOMPARE(int(imaging::levelsCurve({inMin, inMax, outMin, outMax})[value]), expected);
    }

    void levelsTouchOnlyTheirChannel() {
        // Red runs 0..254 across, green and blue fixed, alpha varies.
        VImage xy = VImage::xyz(128, 3);
        VImage img = VImage::bandjoin({xy.extract_band(0) * 2, VImage::black(128, 3) + 60,
                                       VImage::black(128, 3) + 210, 255 - xy.extract_band(0)})
                         .cast(VIPS_FORMAT_UCHAR);
        imaging::LevelsSettings lv;
        // Index 0 is red. The other entries keep their defaults, which must leave their channels
        // unchanged.
        lv[0] = {50, 200, 0, 255};
        auto out = imaging::applyLevels(img, lv);
        QVERIFY(out);
        for (int x = 0; x < 128; ++x) {
            const auto in = at(img, x, 1), px = at(*out, x, 1);
            // Red is twice the column, so the ends 50 and 200 are met exactly at columns 25 and
            // 100. The slope between them is covered by levelsCurve.
            if (in[0] <= 50) QCOMPARE(px[0], 0.0);
            if (in[0] >= 200) QCOMPARE(px[0], 255.0);
            QCOMPARE(px[1], 60.0);
            QCOMPARE(px[2], 210.0);
            QCOMPARE(px[3], in[3]);
        }
    }

    void autoLevelStretchesEachChannel() {
        // Red and green run from 50 to 150, while blue below falls from 255 to 155, so the
        // channels need different ranges.
        VImage ramp = (VImage::xyz(101, 3).extract_band(0) + 50).cast(VIPS_FORMAT_UCHAR); // 50..150
        VImage img =
            VImage::bandjoin({ramp, ramp, VImage::black(101, 3) + 255 - (ramp - 50)}).cast(VIPS_FORMAT_UCHAR);
        auto out = imaging::autoLevel(img);
        QVERIFY(out);
        QCOMPARE(at(*out, 0, 0)[0], 0.0);
        QCOMPARE(at(*out, 100, 0)[0], 255.0);
        QCOMPARE(at(*out, 0, 0)[2], 255.0); // blue ran 155..255: its low end stretches to 0
        // Stretched over one common range of 50..255, this 155 would become about 131 and not 0.
        QCOMPARE(at(*out, 100, 0)[2], 0.0);
        // A full-range image has nothing to correct.
        VImage full = (VImage::xyz(256, 2).extract_band(0)).cast(VIPS_FORMAT_UCHAR);
        // This ramp already holds both 0 and 255 in each channel, so the result must equal the
        // input exactly.
        full = VImage::bandjoin({full, full, full});
        QCOMPARE(firstDifference(*imaging::autoLevel(full), full), QString());
    }

    void flattenOntoWhite() {
        // Three pixels side by side: fully transparent black, red at alpha 128 and opaque blue.
        VImage img = withRect(withRect(solid(3, 1, {0, 0, 0, 0}), {255, 0, 0, 128}, 1, 0, 1, 1),
                              {0, 0, 255, 255}, 2, 0, 1, 1);
        auto out = imaging::flattenOntoWhite(img);
        QVERIFY(out);
        QCOMPARE(out->bands(), 3);
        // The black hidden under alpha 0 must not darken the white.
        QCOMPARE(at(*out, 0, 0), (std::vector<double>{255, 255, 255}));
        const auto half = at(*out, 1, 0);
        QCOMPARE(half[0], 255.0);
        // Of the white, 127/255 shows through, which puts green and blue at about 127. Red is full
        // in both layers and stays 255.
        QVERIFY(std::abs(half[1] - 127.5) <= 1 && std::abs(half[2] - 127.5) <= 1);
        QCOMPARE(at(*out, 2, 0), (std::vector<double>{0, 0, 255}));
        const VImage opaque = xyFixture();
        // A picture without alpha has nothing to blend and must come out unchanged.
        QCOMPARE(firstDifference(*imaging::flattenOntoWhite(opaque), opaque), QString());
    }

    void rotateWithMaskClearsUncoveredCorners() {
        const VImage in = xyFixture(31, 17);
        auto out = imaging::RotateWithMask(in, 30);
        QVERIFY(out);
        // The input has three bands; the fourth is the mask, 0 where the turned picture does not
        // reach.
        QCOMPARE(out->bands(), 4);
        for (auto [x, y] : {std::pair{0, 0},
                            {out->width() - 1, 0},
                            {0, out->height() - 1},
                            {out->width() - 1, out->height() - 1}})
            QCOMPARE(at(*out, x, y)[3], 0.0);
        // The middle stays covered at any angle.
        QCOMPARE(at(*out, out->width() / 2, out->height() / 2)[3], 255.0);
        auto quarter = imaging::RotateWithMask(in, 90);
        // A right angle swaps the sides, 31 x 17 to 17 x 31, and leaves no uncovered corner: the
        // smallest mask value is 255.
        QCOMPARE(quarter->width(), 17);
        QCOMPARE(quarter->height(), 31);
        QCOMPARE(quarter->extract_band(3).min(), 255.0);
        // The QImage form for callers that draw.
        QImage pic(9, 4, QImage::Format_RGB32);
        pic.fill(Qt::red);
        const QImage turned = imaging::RotateWithMask(pic, 270.0);
        QCOMPARE(turned.size(), QSize(4, 9));
        // The corner keeps the full red, so the exact turn adds no soft or empty edge.
        QCOMPARE(turned.pixelColor(0, 0), QColor(Qt::red));
        // The source format has no alpha, yet the result needs one to show its empty corners.
        QCOMPARE(imaging::RotateWithMask(pic, 45.0).pixelColor(0, 0).alpha(), 0);
    }

    void compositeOver_data() {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<int>("expectedGreen"); // base is white, overlay opaque red
        // The overlay is 5 x 4, so at 2,3 it covers columns 2 to 6 and rows 3 to 6. Green tells
        // the layers apart: 255 on the base, 0 under the overlay.
        QTest::newRow("opaque inside") << 2 << 3 << 100.0 << QPoint(2, 3) << 0;
        QTest::newRow("opaque just outside") << 2 << 3 << 100.0 << QPoint(1, 3) << 255;
        QTest::newRow("invisible") << 2 << 3 << 0.0 << QPoint(2, 3) << 255;
        // Half of 255 is 127.5; the tolerance of one accepts either rounding.
        QTest::newRow("half") << 2 << 3 << 50.0 << QPoint(3, 4) << 128;
        QTest::newRow("negative offsets clip") << -3 << -2 << 100.0 << QPoint(0, 0) << 0;
        // Moved by -3,-2, only overlay columns 3 and 4 and rows 2 and 3 remain, on base pixels 0
        // and 1 each way. 2,2 is the first pixel past them.
        QTest::newRow("negative past the overlay") << -3 << -2 << 100.0 << QPoint(2, 2) << 255;
        QTest::newRow("wholly outside") << 20 << 0 << 100.0 << QPoint(9, 0) << 255;
        QTest::newRow("larger than base") << -5 << -5 << 100.0 << QPoint(9, 9) << 0;
    }
    void compositeOver() {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(double, opacity);
        QFETCH(QPoint, probe);
        QFETCH(int, expectedGreen);
        const VImage base = solid(10, 10, {255, 255, 255});
        // An offset of -5 stands for the "larger than base" row, whose overlay reaches beyond
        // every side. A new row with that x would get the big overlay too.
        const VImage over = (x == -5) ? solid(30, 30, {255, 0, 0, 255}) : solid(5, 4, {255, 0, 0, 255});
        auto out = imaging::compositeOver(base, over, x, y, opacity);
        QVERIFY(out);
        // The overlay brings four bands, but the result keeps the shape of the base.
        QCOMPARE(out->bands(), 3);
        QCOMPARE(out->width(), 10);
        const double green = at(*out, probe.x(), probe.y())[1];
        QVERIFY2(std::abs(green - expectedGreen) <= 1, qPrintable(QString::number(green)));
    }

    void textPictureSize() {
        QString err;
        const QImage pic = imaging::renderTextPicture("Hello", "System", 96, Qt::red, &err);
        QVERIFY2(!pic.isNull(), qPrintable(err));
        QCOMPARE(pic.height(), 120);
        // The width depends on the fonts installed, so the expected value is measured with the
        // same resolved family and pixel size instead of being a fixed number.
        QFont f(imaging::resolveFontFamily("System"));
        f.setPixelSize(96);
        QCOMPARE(pic.width(), int(QFontMetricsF(f).horizontalAdvance("Hello")));
        // Glyphs stand on the baseline at 96: ink above it, the bottom rows clear for "Hello".
        int inkTop = -1, inkBottom = -1;
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if (qAlpha(pic.pixel(x, y)) > 128) {
                    // Rows are visited from top to bottom: the first hit stays as the top, the
                    // last one becomes the bottom.
                    if (inkTop < 0) inkTop = y;
                    inkBottom = y;
                }
        QVERIFY(inkTop >= 0 && inkTop < 40);
        // Round letters may dip slightly below the baseline, hence 97 and not 95.
        QVERIFY(inkBottom <= 97 && inkBottom > 85);
        // A size of zero and an empty text both give a null picture, even when the caller passes
        // no error string.
        QVERIFY(imaging::renderTextPicture("Hello", "System", 0, Qt::red).isNull());
        QVERIFY(imaging::renderTextPicture("", "System", 12, Qt::red).isNull());
    }

    void renderToRGB_data() {
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("expectedBands");
        QTest::newRow("grey") << 1 << 3;
        QTest::newRow("grey alpha") << 2 << 4;
        QTest::newRow("rgb") << 3 << 3;
        QTest::newRow("rgba") << 4 << 4;
    }
    void renderToRGB() {
        QFETCH(int, bands);
        QFETCH(int, expectedBands);
        // Every band is 90, so in the pictures with two and four bands the last 90 is the alpha.
        std::vector<double> px(bands, 90.0);
        auto out =
            imaging::renderToRGB(imaging::Image(solid(5, 3, px), {}), imaging::ColorSpace::genericRGB());
        QVERIFY(out);
        QCOMPARE(out->bands(), expectedBands);
        // The result carries the target profile even where no conversion took place.
        QCOMPARE(out->colorSpace(), imaging::ColorSpace::genericRGB());
        QCOMPARE(at(out->pixels(), 4, 2)[0], 90.0); // no profile: the pixels as they are
    }

    void renderConvertsBetweenProfiles() {
        const imaging::Image tagged(solid(4, 4, {128, 128, 128}), imaging::ColorSpace::sRGB());
        auto same = imaging::renderToRGB(tagged, imaging::ColorSpace::sRGB());
        // With equal source and target profiles the value must not drift at all.
        QCOMPARE(at(same->pixels(), 1, 1)[0], 128.0);
        // sRGB 128 is about 21.6% linear light; gamma 1.8 encodes that as 0.427, about 109.
        auto generic = imaging::renderToRGB(tagged, imaging::ColorSpace::genericRGB());
        QVERIFY(generic);
        const double g = at(generic->pixels(), 1, 1)[0];
        // An unconverted 128 would lie well outside 106..112.
        QVERIFY2(std::abs(g - 109) <= 3, qPrintable(QString::number(g)));
        // CMYK without a profile still comes out RGB.
        VImage cmyk = solid(3, 3, {0, 255, 255, 0})
                          .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
        // Full magenta and yellow without cyan or black is red. Read as RGBA, the same four
        // numbers would be a transparent cyan.
        auto rgb = imaging::renderToRGB(imaging::Image(cmyk, {}), imaging::ColorSpace::sRGB());
        QVERIFY(rgb);
        QCOMPARE(rgb->bands(), 3);
        const auto red = at(rgb->pixels(), 1, 1);
        // The bounds are wide because the exact red depends on the CMYK profile used for the
        // conversion.
        QVERIFY(red[0] > 180 && red[1] < 80 && red[2] < 80);
    }

    // The vips copy of a picture must own its pixels: the picture's buffers are gone afterwards.
    void pictureCopyOwnsItsPixels() {
        // Declared outside the block so that it outlives the picture. vips may put off reading
        // pixels until they are asked for, so the checks come after the block has ended.
        VImage copy;
        {
            QImage picture(61, 23, QImage::Format_ARGB32_Premultiplied);
            // The factors keep the values within a byte, at most 240 and 220, and alpha 255 makes
            // premultiplied and plain colours the same.
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    picture.setPixel(x, y, qRgba(x * 4, y * 10, 99, 255));
            auto v = imaging::vipsFromQImage(picture);
            QVERIFY(v);
            copy = *v;
        }
        // Reuse the freed memory before the copy is read.
        std::vector<std::vector<unsigned char>> noise;
        // Each block has the size of the picture, 61 * 23 * 4 = 5612 bytes, so one of them is
        // likely to land in the freed memory and overwrite it with 0xAB.
        for (int i = 0; i < 64; ++i)
            noise.emplace_back(61 * 23 * 4, (unsigned char)0xAB);
        // The bands must come out as red, green, blue, alpha, whatever order QImage uses in
        // memory.
        QCOMPARE(at(copy, 0, 0), (std::vector<double>{0, 0, 99, 255}));
        QCOMPARE(at(copy, 60, 22), (std::vector<double>{240, 220, 99, 255}));
        QCOMPARE(at(copy, 17, 5), (std::vector<double>{68, 50, 99, 255}));
    }
};

// The text picture needs fonts, which Qt provides only with a GUI application object.
QTEST_MAIN(TestOps)
#include "test_ops.moc"
