// The filter stand-ins: identities at neutral settings, alpha kept, the looks' properties,
// and the geometry in bottom-left coordinates.

#include "imaging/CiFixtures.h"
#include "imaging/ci/CIColorAdjust.h"
#include "imaging/ci/CIGeometry.h"
#include "imaging/ci/CIPhotoEffects.h"
#include "imaging/ci/CISharpen.h"
#include "imaging/ci/CIStylize.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <map>
#include <set>

using namespace imaging;
using namespace citest;

namespace {

using Run = std::function<CIImage(const CIImage&)>;

// Wraps filter type F as a Run. A new F is made on each call, so no setting carries over between
// images, and set runs after inputImage is assigned. With no set the filter keeps its defaults. F
// has to be spelled out at the call, because it can't be deduced from a generic lambda.
template <class F> Run run(std::function<void(F&)> set = {}) {
    return [set](const CIImage& in) {
        F f;
        f.inputImage = in;
        if (set) set(f);
        return f.outputImage();
    };
}

// Every filter at a setting that does something.
const std::map<QString, Run>& activeFilters() {
    // The keys do more than label rows. Tests look them up with at(), which throws on an unknown
    // name, nullInputGivesAMessage expects each key inside the filter's error text, and
    // everyFilterKeepsAlpha picks its checks by prefix and suffix. Renaming a key can therefore
    // change what is tested.
    static const std::map<QString, Run> m{
        {"ColorControls", run<CIColorControls>([](auto& f) {
             f.inputBrightness = 0.1, f.inputContrast = 1.3, f.inputSaturation = 0.5;
         })},
        {"ExposureAdjust", run<CIExposureAdjust>([](auto& f) { f.inputEV = 1; })},
        {"GammaAdjust", run<CIGammaAdjust>([](auto& f) { f.inputPower = 1.5; })},
        {"HueAdjust", run<CIHueAdjust>([](auto& f) { f.inputAngle = 2; })},
        {"HighlightShadowAdjust", run<CIHighlightShadowAdjust>([](auto& f) {
             f.inputHighlightAmount = 0.3, f.inputShadowAmount = 0.6, f.inputRadius = 2;
         })},
        {"Vibrance", run<CIVibrance>([](auto& f) { f.inputAmount = 0.8; })},
        {"UnsharpMask", run<CIUnsharpMask>([](auto& f) { f.inputIntensity = 1; })},
        {"SharpenLuminance", run<CISharpenLuminance>([](auto& f) { f.inputSharpness = 2; })},
        {"NoiseReduction", run<CINoiseReduction>([](auto& f) { f.inputNoiseLevel = 0.5; })},
        {"ColorPosterize", run<CIColorPosterize>([](auto& f) { f.inputLevels = 4; })},
        {"SepiaTone", run<CISepiaTone>()},
        {"Edges", run<CIEdges>([](auto& f) { f.inputIntensity = 2; })},
        {"LineOverlay", run<CILineOverlay>()},
        {"ComicEffect", run<CIComicEffect>()},
        {"ColorInvert", run<CIColorInvert>()},
        {"PhotoEffectInstant", run<CIPhotoEffectInstant>()},
        {"PhotoEffectFade", run<CIPhotoEffectFade>()},
        {"PhotoEffectChrome", run<CIPhotoEffectChrome>()},
        {"PhotoEffectMono", run<CIPhotoEffectMono>()},
        {"PhotoEffectNoir", run<CIPhotoEffectNoir>()},
        {"PhotoEffectProcess", run<CIPhotoEffectProcess>()},
        {"PhotoEffectTonal", run<CIPhotoEffectTonal>()},
        {"PhotoEffectTransfer", run<CIPhotoEffectTransfer>()},
        {"AffineTransform", run<CIAffineTransform>([](auto& f) { f.inputTransform.translate(0.5, 0.25); })},
        {"LanczosScaleTransform", run<CILanczosScaleTransform>([](auto& f) { f.inputScale = 0.6; })},
    };
    return m;
}

// Band means, for direction checks.
std::vector<double> means(const VImage& v) {
    std::vector<double> m;
    for (int b = 0; b < v.bands(); ++b)
        m.push_back(v[b].avg());
    return m;
}

// Mean absolute difference between horizontal neighbours: how much fine detail there is.
double detail(const VImage& v) {
    VImage f = v.cast(VIPS_FORMAT_FLOAT);
    const int w = f.width(), h = f.height();
    // Lays the image over itself shifted by one column, so each pixel is subtracted from its right
    // neighbour. The last column has none, hence w - 1, and the image must be at least 2 wide. A
    // row 10, 14, 10 gives differences 4 and -4, so a mean of 4.
    return (f.extract_area(1, 0, w - 1, h) - f.extract_area(0, 0, w - 1, h)).abs().avg();
}

} // namespace

// Qt Test calls the private slots by itself. A slot with a partner ending in _data runs once for
// each row that partner adds, and the partner is called first, on the same object.
class TestCI : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots, so libvips is ready before a test makes its
    // first image.
    void initTestCase() { ensureVips(); }

    // Builds 15 filters times 4 band counts, 60 rows, and fills neutral_ on the way. The test slot
    // relies on that side effect.
    void neutralSettingsReturnTheInput_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("bands");
        // Keeps a printable name beside its runner. Only the name goes into the test table, as a
        // std::function is not a type that QFETCH knows without being registered.
        struct Row {
            const char* name;
            Run r;
        };
        // A row without a setter claims that the filter's defaults already change nothing. The
        // others set the value at which the filter must do nothing, such as 0 EV, a gamma power of
        // 1 or 256 posterize levels for 8-bit data.
        const Row rows[] = {
            {"ColorControls", run<CIColorControls>()},
            {"ExposureAdjust", run<CIExposureAdjust>([](auto& f) { f.inputEV = 0; })},
            {"GammaAdjust", run<CIGammaAdjust>([](auto& f) { f.inputPower = 1; })},
            {"HueAdjust", run<CIHueAdjust>()},
            {"HighlightShadowAdjust", run<CIHighlightShadowAdjust>()},
            {"Vibrance", run<CIVibrance>()},
            {"UnsharpMask", run<CIUnsharpMask>([](auto& f) { f.inputIntensity = 0; })},
            {"SharpenLuminance", run<CISharpenLuminance>([](auto& f) { f.inputSharpness = 0; })},
            {"NoiseReduction",
             run<CINoiseReduction>([](auto& f) { f.inputNoiseLevel = 0, f.inputSharpness = 0; })},
            {"ColorPosterize", run<CIColorPosterize>([](auto& f) { f.inputLevels = 256; })},
            {"SepiaTone", run<CISepiaTone>([](auto& f) { f.inputIntensity = 0; })},
            {"Edges", run<CIEdges>([](auto& f) { f.inputIntensity = 0; })},
            {"Crop", run<CICrop>()},
            {"AffineTransform", run<CIAffineTransform>()},
            {"LanczosScaleTransform", run<CILanczosScaleTransform>()},
        };
        // Each runner is stored under the same name that its four rows carry, so the test can find
        // it again.
        for (const Row& r : rows) {
            neutral_[r.name] = r.r;
            for (int bands : {1, 2, 3, 4})
                QTest::addRow("%s-%d", r.name, bands) << QString(r.name) << bands;
        }
    }
    void neutralSettingsReturnTheInput() {
        QFETCH(QString, filter);
        QFETCH(int, bands);
        // The band count picks the input: 1 is grey, 2 grey with alpha, 3 colour, 4 colour with
        // alpha. Even counts are the ones with alpha.
        const VImage base = bands <= 2 ? grey() : colourful();
        const CIImage in(bands % 2 == 0 ? withAlpha(base) : base);
        // operator[] would insert an empty Run for an unknown name, and calling that throws
        // std::bad_function_call. The names in the table and in neutral_ must stay equal.
        QVERIFY(neutral_[filter](in).isSameAs(in));
    }

    void everyFilterKeepsAlpha_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("bands");
        for (const auto& [name, r] : activeFilters())
            for (int bands : {1, 2, 3, 4})
                QTest::addRow("%s-%d", qPrintable(name), bands) << name << bands;
    }
    // Runs each active filter on the same four band layouts as the neutral test. The checks common
    // to all filters come first, then LineOverlay leaves early, and the rest are compared with the
    // input's alpha and width.
    void everyFilterKeepsAlpha() {
        QFETCH(QString, filter);
        QFETCH(int, bands);
        const VImage base = bands <= 2 ? grey() : colourful();
        const VImage src = bands % 2 == 0 ? withAlpha(base) : base;
        const CIImage out = activeFilters().at(filter)(CIImage(src));
        QVERIFY2(!out.isNull(), qPrintable(describe(out)));
        QCOMPARE(out.pixels().format(), VIPS_FORMAT_UCHAR);
        out.pixels().avg(); // renders: a failure would throw here
        // A lower bound and not an equality, since a filter may widen its input: a grey band put
        // through CISepiaTone comes back as three.
        if (filter.startsWith("PhotoEffect") || filter == "HueAdjust" || filter == "ColorControls" ||
            filter == "SepiaTone" || filter == "ComicEffect" || filter == "Vibrance")
            QVERIFY(out.pixels().bands() >= src.bands());
        if (filter == "LineOverlay") {
            // The sketch makes its own alpha, never more opaque than the input.
            QCOMPARE(out.pixels().bands(), 4);
            // Alpha is the last band, index 1 for grey and 3 for colour. Both sides hold whole
            // numbers, so the limit of 0.5 accepts a difference of 0 and rejects 1.
            if (src.has_alpha())
                QVERIFY((out.pixels()[3].cast(VIPS_FORMAT_FLOAT) - src[src.bands() - 1]).max() <= 0.5);
            return;
        }
        QCOMPARE(out.hasAlpha(), src.has_alpha());
        // The suffix matches AffineTransform and LanczosScaleTransform, which resample here (a
        // shift by 0.5 and 0.25, a scale of 0.6), so their alpha can't be compared pixel by pixel.
        // PhotoEffectTransfer does not end in "Transform" and is still checked.
        if (src.has_alpha() && out.width() == src.width() && out.height() == src.height() &&
            !filter.endsWith("Transform"))
            QCOMPARE(maxDiff(out.pixels()[out.pixels().bands() - 1], src[src.bands() - 1]), 0.0);
        if (!filter.endsWith("Transform")) QCOMPARE(out.width(), src.width());
    }

    void monochromeLooksAreGrey_data() {
        QTest::addColumn<QString>("filter");
        for (const char* f : {"PhotoEffectMono", "PhotoEffectNoir", "PhotoEffectTonal"})
            QTest::newRow(f) << f;
    }
    void monochromeLooksAreGrey() {
        QFETCH(QString, filter);
        // The input has alpha, so the result needs four bands: three equal colour bands and the
        // alpha.
        const CIImage out = activeFilters().at(filter)(CIImage(withAlpha(colourful())));
        QCOMPARE(out.pixels().bands(), 4);
        const VImage p = out.pixels();
        // Two comparisons are enough: if band 0 equals band 1 and band 1 equals band 2, all three
        // are equal.
        QCOMPARE(maxDiff(p[0], p[1]), 0.0);
        QCOMPARE(maxDiff(p[1], p[2]), 0.0);
        QVERIFY(p[0].deviate() > 10); // still a picture, not a flat grey
    }

    void colourLooksKeepColour_data() {
        QTest::addColumn<QString>("filter");
        for (const char* f : {"PhotoEffectInstant", "PhotoEffectFade", "PhotoEffectChrome",
                              "PhotoEffectProcess", "PhotoEffectTransfer"})
            QTest::newRow(f) << f;
    }
    void colourLooksKeepColour() {
        QFETCH(QString, filter);
        const VImage src = colourful();
        const VImage p = activeFilters().at(filter)(CIImage(src)).pixels();
        QVERIFY(maxDiff(p[0], p[2]) > 30);
        QVERIFY(maxDiff(p, src) > 3); // and it is a look, not a copy
    }

    // Contrast is measured as the standard deviation of the pixel values. Band 0 can stand for the
    // whole picture because monochromeLooksAreGrey requires the three colour bands of these looks
    // to be equal.
    void noirIsHarderThanTonal() {
        const CIImage in(colourful());
        const double noir = activeFilters().at("PhotoEffectNoir")(in).pixels()[0].deviate();
        const double mono = activeFilters().at("PhotoEffectMono")(in).pixels()[0].deviate();
        const double tonal = activeFilters().at("PhotoEffectTonal")(in).pixels()[0].deviate();
        QVERIFY2(noir > mono && mono > tonal, qPrintable(QString("%1 %2 %3").arg(noir).arg(mono).arg(tonal)));
    }

    void sepiaIsWarm_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<double>("intensity");
        // The levels keep clear of 0 and 255. The test wants strictly falling band means, which
        // channels clipped to the same value could not give.
        for (int level : {40, 128, 200})
            for (double i : {0.3, 1.0})
                QTest::addRow("grey%d-%.1f", level, i) << level << i;
    }
    void sepiaIsWarm() {
        QFETCH(int, level);
        QFETCH(double, intensity);
        CISepiaTone f;
        f.inputImage = CIImage(grey(7, 5, level));
        f.inputIntensity = intensity;
        const VImage p = f.outputImage().pixels();
        // One grey band can't hold a tint, so the filter has to return three bands for a one-band
        // input.
        QCOMPARE(p.bands(), 3);
        const auto m = means(p);
        QVERIFY2(m[0] > m[1] && m[1] > m[2], qPrintable(QString("%1 %2 %3").arg(m[0]).arg(m[1]).arg(m[2])));
    }

    // Besides whole counts, the rows fix the two corrections made to the setting: 3.4 is rounded
    // to 3, and 1 is raised to 2.
    void posterizeGivesTheLevelsAsked_data() {
        QTest::addColumn<double>("levels");
        QTest::addColumn<int>("expected");
        QTest::newRow("2") << 2.0 << 2;
        QTest::newRow("6 (default)") << 6.0 << 6;
        QTest::newRow("49") << 49.0 << 49;
        QTest::newRow("fraction rounds") << 3.4 << 3;
        QTest::newRow("below 2 gives 2") << 1.0 << 2;
    }
    void posterizeGivesTheLevelsAsked() {
        QFETCH(double, levels);
        QFETCH(int, expected);
        // Three bands of the full 0..255 ramp.
        const VImage ramp = grey(256, 3);
        CIColorPosterize f;
        f.inputImage = CIImage(tag(VImage::bandjoin({ramp, ramp, ramp}), VIPS_INTERPRETATION_sRGB));
        f.inputLevels = levels;
        const VImage out = f.outputImage().pixels();
        for (int b = 0; b < 3; ++b) {
            std::set<int> seen;
            // Reads the middle row of the ramp, where the 256 columns cover the 8-bit range. The
            // set drops repeats, so its size is the number of levels the band really uses.
            for (int x = 0; x < 256; ++x)
                seen.insert(int(out[b].getpoint(x, 1)[0]));
            QCOMPARE(int(seen.size()), expected);
            // std::set is ordered, so its first and last elements are the darkest and lightest
            // levels. They must be exactly 0 and 255: with 2 levels the set is {0, 255}, with 3
            // there is one more value between them.
            QCOMPARE(*seen.begin(), 0);
            QCOMPARE(*seen.rbegin(), 255);
        }
    }

    void invertInvertsColourKeepsAlpha() {
        const VImage src = withAlpha(colourful());
        CIColorInvert f;
        f.inputImage = CIImage(src);
        const VImage out = f.outputImage().pixels();
        QCOMPARE(out.bands(), 4);
        // With n set to 3, extract_band takes bands 0 to 2 and leaves the alpha out of the
        // inversion. A colour value of 200 must become exactly 55.
        const VImage expected = (255.0 - src.extract_band(0, VImage::option()->set("n", 3)));
        QCOMPARE(maxDiff(out.extract_band(0, VImage::option()->set("n", 3)), expected), 0.0);
        QCOMPARE(maxDiff(out[3], src[3]), 0.0);
    }

    void hueTurnsColourNotGrey() {
        const VImage src = colourful();
        CIHueAdjust full;
        full.inputImage = CIImage(src);
        full.inputAngle = 2 * M_PI;
        // One level of tolerance leaves room for rounding the turned colours back to 8 bits.
        QVERIFY(maxDiff(full.outputImage().pixels(), src) <= 1); // a whole turn is no turn

        CIHueAdjust half;
        // Multiplying a black image by 1 and adding an offset per band gives a solid (200, 30,
        // 30). linear() produces floating point values, so the cast brings it back to 8 bits.
        const VImage red = tag(VImage::black(3, 3, VImage::option()->set("bands", 3))
                                   .linear({1, 1, 1}, {200, 30, 30})
                                   .cast(VIPS_FORMAT_UCHAR),
                               VIPS_INTERPRETATION_sRGB);
        half.inputImage = CIImage(red);
        half.inputAngle = M_PI;
        const auto m = means(half.outputImage().pixels());
        QVERIFY(m[1] > m[0] && m[2] > m[0]); // red turns to cyan

        CIHueAdjust onGrey;
        onGrey.inputImage = CIImage(grey());
        onGrey.inputAngle = 1;
        // Grey has no hue to turn, so even with a non-zero angle the input itself must come back.
        QVERIFY(onGrey.outputImage().isSameAs(onGrey.inputImage));
    }

    void toneFiltersMoveTheRightWay_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("direction"); // +1 brighter, -1 darker
        QTest::newRow("exposure +1 EV") << "ev+1" << 1;
        QTest::newRow("exposure -1 EV") << "ev-1" << -1;
        QTest::newRow("gamma power 2") << "gamma2" << -1;
        QTest::newRow("gamma power 0.5") << "gamma0.5" << 1;
        QTest::newRow("brightness +0.2") << "bright" << 1;
        QTest::newRow("shadows lifted") << "shadow" << 1;
        // Here 0 is the strong end of the setting. The default highlight amount is the one the
        // neutral test expects to change nothing, and lowering it darkens.
        QTest::newRow("highlights held back") << "highlight" << -1;
    }
    void toneFiltersMoveTheRightWay() {
        QFETCH(QString, filter);
        QFETCH(int, direction);
        // The keys are the short names in the table above, not filter names, because several rows
        // use the same filter with different settings.
        const std::map<QString, Run> m{
            {"ev+1", run<CIExposureAdjust>([](auto& f) { f.inputEV = 1; })},
            {"ev-1", run<CIExposureAdjust>([](auto& f) { f.inputEV = -1; })},
            {"gamma2", run<CIGammaAdjust>([](auto& f) { f.inputPower = 2; })},
            {"gamma0.5", run<CIGammaAdjust>([](auto& f) { f.inputPower = 0.5; })},
            {"bright", run<CIColorControls>([](auto& f) { f.inputBrightness = 0.2; })},
            {"shadow", run<CIHighlightShadowAdjust>([](auto& f) { f.inputShadowAmount = 1; })},
            {"highlight", run<CIHighlightShadowAdjust>([](auto& f) { f.inputHighlightAmount = 0; })},
        };
        const VImage src = colourful();
        const double before = src.avg(), after = m.at(filter)(CIImage(src)).pixels().avg();
        // Multiplying by the direction lets one check serve both ways. With direction -1, a mean
        // going from 120 to 110 gives 10 and passes; going to 118 gives 2 and fails, as does any
        // rise.
        QVERIFY2((after - before) * direction > 3, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    void detailFiltersMoveTheRightWay_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("direction"); // +1 more detail, -1 less
        QTest::newRow("unsharp mask") << "UnsharpMask" << 1;
        QTest::newRow("sharpen luminance") << "SharpenLuminance" << 1;
        QTest::newRow("noise reduction") << "NoiseReduction" << -1;
    }
    void detailFiltersMoveTheRightWay() {
        QFETCH(QString, filter);
        QFETCH(int, direction);
        // Grey with the checker texture: luminance sharpening acts on exactly this.
        const VImage src = tag(colourful()[1], VIPS_INTERPRETATION_B_W);
        const double before = detail(src), after = detail(activeFilters().at(filter)(CIImage(src)).pixels());
        // The same signed margin as in toneFiltersMoveTheRightWay, here on the mean step between
        // neighbouring pixels, which must change by more than one level.
        QVERIFY2((after - before) * direction > 1, qPrintable(QString("%1 -> %2").arg(before).arg(after)));
    }

    void saturationAndVibrance() {
        const VImage src = colourful();
        CIColorControls none;
        none.inputImage = CIImage(src);
        // With saturation 0 the three bands must be exactly equal, not just close.
        none.inputSaturation = 0;
        const VImage g = none.outputImage().pixels();
        QCOMPARE(maxDiff(g[0], g[1]), 0.0);
        QCOMPARE(maxDiff(g[1], g[2]), 0.0);

        // Vibrance leaves grey alone and spreads colours apart.
        CIVibrance v;
        v.inputImage = CIImage(src);
        v.inputAmount = 1;
        const VImage out = v.outputImage().pixels();
        // The mean distance between red and blue is the measure of colourfulness. It is 0 for grey
        // and grows as the colours move apart.
        auto spread = [](const VImage& p) { return (p[0].cast(VIPS_FORMAT_FLOAT) - p[2]).abs().avg(); };
        QVERIFY(spread(out) > spread(src));
        CIVibrance onGrey;
        onGrey.inputImage = CIImage(grey());
        onGrey.inputAmount = 1;
        QVERIFY(onGrey.outputImage().isSameAs(onGrey.inputImage));
    }

    // The rectangle counts y upwards from the bottom while pixel rows count downwards from the
    // top. The first row kept is therefore the image height minus the rectangle's top edge.
    void cropCountsFromTheBottomLeft() {
        // 31 x 17, each pixel holds its (x, y) from the top-left.
        const CIImage in(coordinates());
        CICrop f;
        f.inputImage = in;
        f.inputRectangle = {3, 2, 10, 5};
        const CIImage out = f.outputImage();
        QCOMPARE(describe(out), QString("10x5x3 at (3, 2)"));
        // The rectangle's top edge lies 2 + 5 above the bottom: pixel row 17 - 7 = 10.
        QCOMPARE(out.pixels().getpoint(0, 0), (std::vector<double>{3, 10, 50}));
        // The far corner of the 10 x 5 result: column 3 + 9 = 12 and row 10 + 4 = 14. It shows
        // that the crop isn't flipped.
        QCOMPARE(out.pixels().getpoint(9, 4), (std::vector<double>{12, 14, 50}));

        f.inputRectangle = {25, 10, 100, 100}; // partly outside: what lies on the image
        // From x = 25 there are 31 - 25 = 6 columns left, and from y = 10 there are 17 - 10 = 7
        // rows. The top edge is cut back to the image, so the first pixel row is 0.
        QCOMPARE(describe(f.outputImage()), QString("6x7x3 at (25, 10)"));
        QCOMPARE(f.outputImage().pixels().getpoint(0, 0), (std::vector<double>{25, 0, 50}));

        // Starts at x = 40, past the width of 31, so nothing overlaps. The result is a null image
        // whose error names the filter.
        f.inputRectangle = {40, 0, 5, 5};
        QVERIFY(f.outputImage().isNull());
        QVERIFY(f.outputImage().error().contains("CICrop"));
        // An empty rectangle, with no width, also gives a null image.
        f.inputRectangle = {0, 0, 0, 5};
        QVERIFY(f.outputImage().isNull());
    }

    void translationMovesTheExtent() {
        const CIImage in(coordinates());
        CIAffineTransform t;
        t.inputImage = in;
        t.inputTransform.translate(-3, -2);
        const CIImage moved = t.outputImage();
        QCOMPARE(describe(moved), QString("31x17x3 at (-3, -2)"));
        // Compares the underlying VipsImage pointers, not pixel values. A shift by whole pixels
        // may only change the extent; a new image with equal pixels would fail here.
        QCOMPARE(moved.pixels().get_image(), in.pixels().get_image()); // no resampling

        // Then a crop at the origin holds what lay at (3, 2) before.
        CICrop c;
        c.inputImage = moved;
        c.inputRectangle = {0, 0, 4, 4};
        // The crop's y range 0 to 4 was 2 to 6 before the move, so its top pixel row is 17 - 6 =
        // 11. This holds only if the crop takes the moved extent into account.
        QCOMPARE(c.outputImage().pixels().getpoint(0, 0), (std::vector<double>{3, 11, 50}));

        // A scale resamples: twice as large.
        CIAffineTransform s;
        s.inputImage = in;
        // Only the two scale factors change: 31 x 2 = 62 wide and 17 x 2 = 34 high, with the
        // origin left in place.
        s.inputTransform.a = 2, s.inputTransform.d = 2;
        QCOMPARE(describe(s.outputImage()), QString("62x34x3 at (0, 0)"));
        // A mirror about the y axis lands left of the origin.
        s.inputTransform = {};
        // The transform was just reset, so only x is negated. The extent 0 to 31 becomes -31 to 0,
        // while y stays as it was.
        s.inputTransform.a = -1;
        QCOMPARE(describe(s.outputImage()), QString("31x17x3 at (-31, 0)"));
        // After the mirror the leftmost pixel holds the old last column, 30, and the rightmost
        // holds column 0. The last row still reads 16, so the rows have not been turned over.
        QCOMPARE(s.outputImage().pixels().getpoint(0, 0)[0], 30.0);
        QCOMPARE(s.outputImage().pixels().getpoint(30, 16)[0], 0.0);
        QCOMPARE(s.outputImage().pixels().getpoint(30, 16)[1], 16.0);
    }

    // An empty expected text marks a row that must fail.
    void lanczosScaleSizes_data() {
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QString>("expected");
        // Half of 31 x 17 is 15.5 x 8.5, which has to come out as 16 x 9.
        QTest::newRow("half") << 0.5 << 1.0 << "16x9x4 at (0, 0)";
        // The aspect ratio stretches the width alone: 31 x 1 x 2 = 62, and the height stays 17.
        QTest::newRow("double wide") << 1.0 << 2.0 << "62x17x4 at (0, 0)";
        QTest::newRow("zero") << 0.0 << 1.0 << "";
        QTest::newRow("too large") << 2000.0 << 1.0 << "";
        // 31 x 0.001 is about 0.03 of a pixel, so no image is left to return.
        QTest::newRow("to nothing") << 0.001 << 1.0 << "";
    }
    void lanczosScaleSizes() {
        QFETCH(double, scale);
        QFETCH(double, aspect);
        QFETCH(QString, expected);
        CILanczosScaleTransform f;
        f.inputImage = CIImage(withAlpha(colourful()));
        f.inputScale = scale;
        f.inputAspectRatio = aspect;
        const CIImage out = f.outputImage();
        if (expected.isEmpty()) {
            QVERIFY(out.isNull());
            QVERIFY(out.error().contains("CILanczosScaleTransform"));
        } else {
            QCOMPARE(describe(out), expected);
        }
    }

    void nullInputGivesAMessage_data() {
        QTest::addColumn<QString>("filter");
        for (const auto& [name, r] : activeFilters())
            QTest::newRow(qPrintable(name)) << name;
    }
    void nullInputGivesAMessage() {
        QFETCH(QString, filter);
        // A default CIImage is null. The filter must pass this on as a null result with a message,
        // not throw, even though the setter has already changed its settings.
        const CIImage out = activeFilters().at(filter)(CIImage());
        QVERIFY(out.isNull());
        QVERIFY2(out.error().contains(filter), qPrintable(out.error()));
    }

    // Edges show as light lines on black: a gentle shading stays dark, a hard edge is bright.
    void edgesAreLightOnDark() {
        // xyz() makes an image whose band 0 holds each pixel's x and band 1 its y.
        VImage xy = VImage::xyz(40, 20);
        // The brightest column is 39 x 3 + 20 = 137, so the ramp fits into 8 bits without
        // clipping.
        VImage shading = (xy[0] * 3 + 20).cast(VIPS_FORMAT_UCHAR); // 3 levels a pixel
        VImage step = (xy[0] > 19).ifthenelse(255, 0).cast(VIPS_FORMAT_UCHAR);
        // Red and green carry the gentle ramp and blue the hard step, so one picture covers both
        // cases. It also shows that an edge in one band doesn't light up the others.
        VImage img = tag(VImage::bandjoin({shading, shading, step}), VIPS_INTERPRETATION_sRGB);
        CIEdges f;
        f.inputImage = CIImage(img);
        f.inputIntensity = 1;
        const VImage out = f.outputImage().pixels();
        // The area starts 2 pixels in and ends before the right and bottom borders, yet spans the
        // columns where blue jumps.
        QVERIFY(out.extract_area(2, 2, 30, 16)[0].max() < 20); // the shaded band
        // Column 20 is the first white one, right beside the jump, and column 5 lies well inside
        // the black half.
        QCOMPARE(out.getpoint(20, 10)[2], 255.0);             // across the step
        QCOMPARE(out.getpoint(5, 10)[2], 0.0);                // flat beside it
    }

    void gammaSliderFormula() {
        // The three fixed points lie on the line slider / 75, which makes 75 the neutral position.
        // The last check makes sure that one step to either side already leaves 1.
        QCOMPARE(CIGammaAdjust::powerForSlider(75), 1.0);
        QCOMPARE(CIGammaAdjust::powerForSlider(150), 2.0);
        QCOMPARE(CIGammaAdjust::powerForSlider(0), 0.0);
        QVERIFY(CIGammaAdjust::powerForSlider(76) > 1 && CIGammaAdjust::powerForSlider(74) < 1);
    }

    // CMYK has four bands, like RGB with alpha. Three bands in the result show that the ink was
    // turned into RGB and black was not kept as an alpha band.
    void cmykIsFilteredAsRgb() {
        const VImage cmyk = tag(VImage::black(5, 4, VImage::option()->set("bands", 4))
                                    .linear({1, 1, 1, 1}, {0, 200, 200, 0})
                                    .cast(VIPS_FORMAT_UCHAR),
                                VIPS_INTERPRETATION_CMYK);
        CIColorInvert f;
        f.inputImage = CIImage(cmyk);
        const VImage out = f.outputImage().pixels();
        QCOMPARE(out.bands(), 3);
        // Magenta + yellow ink is red; inverted it is cyan-ish.
        const auto m = means(out);
        QVERIFY(m[1] > m[0] && m[2] > m[0]);
    }

private:
    // Filter name to neutral runner. Filled by neutralSettingsReturnTheInput_data and read by
    // neutralSettingsReturnTheInput.
    std::map<QString, Run> neutral_;
};

// Supplies main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCI)
#include "test_ci.moc"
