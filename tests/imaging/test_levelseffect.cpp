// The levels effect of the histogram page: what its histograms count, and that applying it uses
// its own six ranges.
#include "imaging/ops/LevelsEffect.h"

#include "imaging/ProfileFixtures.h"

#include <QTest>

using imaging::Image;
using imaging::LevelsEffect;
using vips::VImage;

namespace {

// w x h pixels: the left half one colour, the right half another, 8 or 16 bits, optional alpha.
VImage halves(int w, int h, std::vector<double> left, std::vector<double> right, bool deep,
              double alpha = -1) {
    imaging::ensureVips();
    VImage x = VImage::xyz(w, h)[0];
    VImage im = (x < w / 2).ifthenelse(left, right);
    if (alpha >= 0) im = im.bandjoin_const({alpha});
    if (deep) im = im * 257;
    im = im.cast(deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
    const bool grey = left.size() == 1;
    return im.copy(VImage::option()->set("interpretation",
                                         grey ? (deep ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W)
                                         : deep ? VIPS_INTERPRETATION_RGB16
                                                : VIPS_INTERPRETATION_sRGB));
}

} // namespace

class TestLevelsEffect : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countsTheValuesTheLevelsSee();
    void greyCountsInEveryChannel();
    void applyUsesItsOwnRanges();
    void unreadablePictureKeepsTheHistograms();
};

// A 16-bit Adobe RGB photo with alpha: counted on the 8-bit scale in its own profile's values
// (a conversion to sRGB first would move every peak), alpha left out.
void TestLevelsEffect::countsTheValuesTheLevelsSee() {
    const QByteArray adobe = profiles::adobeLike();
    const Image photo(halves(10, 4, {200, 60, 30}, {50, 120, 240}, true, 128),
                      imaging::ColorSpace::fromIcc(adobe));
    LevelsEffect hg;
    QString error;
    QVERIFY2(hg.createHistograms(photo, &error), qPrintable(error));
    QCOMPARE(hg.RedHistogram()->Value(200), 20u);
    QCOMPARE(hg.RedHistogram()->Value(50), 20u);
    QCOMPARE(hg.GreenHistogram()->Value(60), 20u);
    QCOMPARE(hg.GreenHistogram()->Value(120), 20u);
    QCOMPARE(hg.BlueHistogram()->Value(30), 20u);
    QCOMPARE(hg.BlueHistogram()->Value(240), 20u);
    QCOMPARE(hg.BlueHistogram()->Maximum(), 20u);
    // RGB counts every value of the three channels: 120 in all, none of them the alpha.
    std::uint64_t all = 0;
    for (int v = 0; v < 256; ++v)
        all += hg.RGBHistogram()->Value(v);
    QCOMPARE(all, 120u);
    QCOMPARE(hg.RGBHistogram()->Value(128), 0u);
    QCOMPARE(hg.RGBHistogram()->Value(-1), 0u);
    QCOMPARE(hg.RGBHistogram()->Value(256), 0u);
}

void TestLevelsEffect::greyCountsInEveryChannel() {
    LevelsEffect hg;
    QVERIFY(hg.createHistograms(Image(halves(6, 5, {77}, {77}, false, 255), {})));
    for (const auto& h : {hg.RedHistogram(), hg.GreenHistogram(), hg.BlueHistogram()}) {
        QCOMPARE(h->Value(77), 30u);
        QCOMPARE(h->Maximum(), 30u);
    }
    QCOMPARE(hg.RGBHistogram()->Value(77), 90u);
    QCOMPARE(hg.RGBHistogram()->Value(255), 0u);
}

void TestLevelsEffect::applyUsesItsOwnRanges() {
    LevelsEffect hg;
    // The ranges are the effect's own objects: a change through the getter is the effect's.
    *hg.InRangeGreen() = {100, 200};
    hg.OutRangeBlue()->Maximum = 127;
    QCOMPARE(int(hg.InRangeRed()->Maximum), 255);
    const Image in(halves(4, 2, {150, 150, 254}, {150, 150, 254}, false, 90), {});
    QString error;
    const auto out = hg.apply(in, &error);
    QVERIFY2(out, qPrintable(error));
    const auto px = out->pixels().getpoint(0, 0);
    QCOMPARE(px[0], 150.0);                                 // red untouched
    QCOMPARE(px[1], std::round((150 - 100) * 255.0 / 100)); // green stretched from 100..200
    QCOMPARE(px[2], std::round(254 / 255.0 * 127));         // blue onto 0..127
    QCOMPARE(px[3], 90.0);                                  // alpha kept
}

void TestLevelsEffect::unreadablePictureKeepsTheHistograms() {
    LevelsEffect hg;
    QVERIFY(hg.createHistograms(Image(halves(2, 2, {10, 20, 30}, {10, 20, 30}, false), {})));
    const auto before = hg.RedHistogram();
    QString error;
    QVERIFY(!hg.createHistograms(Image(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(hg.RedHistogram(), before);
    QVERIFY(!hg.apply(Image(), &error));
}

QTEST_MAIN(TestLevelsEffect)
#include "test_levelseffect.moc"
