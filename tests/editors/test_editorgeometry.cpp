// The editors' geometry as pure functions: crop fields to the rectangle and back in every unit,
// what a press grabs, what a drag step makes of the rectangle, and the watermark's hit test,
// drag stop and percent texts.
#include "editors/CropGeometry.h"
#include "editors/EditorPictureJob.h"
#include "editors/WatermarkGeometry.h"
#include "engine/ConvertFile.h"
#include "engine/ConvertSteps.h"
#include "imaging/Image.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <optional>

using namespace editors;

Q_DECLARE_METATYPE(editors::CropRect)
Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(editors::EditorGeometry)

namespace QTest {
// QCOMPARE calls this to print a CropRect when a comparison fails. QtTest frees the returned text
// with delete[], so it has to be a qstrdup copy. The temporary byte array behind constData() lives
// just long enough for that copy to be made.
template <> char* toString(const editors::CropRect& r) {
    return qstrdup(
        QStringLiteral("(%1, %2, %3, %4)").arg(r.X).arg(r.Y).arg(r.W).arg(r.H).toUtf8().constData());
}
} // namespace QTest

namespace {

// A 4000 x 3000 picture on a 600-wide window: the canvas below the label strip is 600 x 450.
const EditorGeometry kPhoto{{600, 450}, {4000, 3000}};

// The values travel through the data table as plain int, which spares this enum a metatype
// declaration. The rows and the test therefore cast with int(...).
enum Grab { None, TopLeft, BottomRight, TopRight, BottomLeft, Move };

// Folds the flags of a press into one value the table can name. The order matters: without
// croprecDrag the other flags count for nothing, and cropmove wins over the handle flags.
// BottomLeft has no test of its own, so a drag with none of the other flags set is reported as
// BottomLeft.
Grab grabOf(const CropPress& p) {
    if (!p.croprecDrag) return None;
    if (p.cropmove) return Move;
    if (p.croprecscaleTL) return TopLeft;
    if (p.croprecscaleBR) return BottomRight;
    if (p.croprecscaleTR) return TopRight;
    return BottomLeft;
}

} // namespace

// QtTest pairs a slot with the slot of the same name plus _data and runs it once per row, so the
// two must be renamed together. The class has no fields, which keeps the tests independent of
// their order. Because the class sits in a .cpp file with Q_OBJECT, the moc output has to be
// included at the end.
class TestEditorGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fieldsToPixels_data();
    void fieldsToPixels();
    void fieldsReadBackAsTheDrawnCrop_data();
    void fieldsReadBackAsTheDrawnCrop();
    void canvasAndPicturePixels();
    void press_data();
    void press();
    void drag_data();
    void drag();
    void keepAspect();
    void heightFollowsWidth_data();
    void heightFollowsWidth();
    void watermarkHit_data();
    void watermarkHit();
    void watermarkDragStopsAtTheRightEdge();
    void watermarkPercent_data();
    void watermarkPercent();
    void watermarkScaledLikeThePicture_data();
    void watermarkScaledLikeThePicture();
    void watermarkFlushStaysFlush_data();
    void watermarkFlushStaysFlush();
    void watermarkFieldReadsAsTheEdge();
    void shownPictureHasTheEnginesSize_data();
    void shownPictureHasTheEnginesSize();
};

void TestEditorGeometry::fieldsToPixels_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<std::optional<QRect>>("expected");
    // The typed parameters do the conversions: a streamed value must have exactly its column's
    // type, so a bare QRect or std::nullopt has to become std::optional<QRect> before it reaches
    // the row.
    auto row = [](const char* name, int unit, QStringList f, int dpi, std::optional<QRect> r) {
        QTest::newRow(name) << unit << f << dpi << r;
    };
    row("percent, the whole picture", 1, {"0", "0", "100", "100"}, 72, QRect(0, 0, 4000, 3000));
    row("pixels", 0, {"400", "300", "2000", "1500"}, 72, QRect(400, 300, 2000, 1500));
    // Inches times DPI: 1 x 300 = 300, 2 x 300 = 600 and 1.5 x 300 = 450.
    row("inch at 300 DPI", 2, {"1", "1", "2", "1.5"}, 300, QRect(300, 300, 600, 450));
    // The same rectangle as the inch row, in millimetres: 50.8 / 25.4 x 300 = 600 and 38.1 / 25.4
    // x 300 = 450.
    row("mm at 300 DPI", 3, {"25.4", "25.4", "50.8", "38.1"}, 300, QRect(300, 300, 600, 450));
    // The engine's cm: its mm rule on the number, times 10.
    row("cm at 300 DPI", 4, {"2.54", "2.54", "5.08", "3.81"}, 300, QRect(300, 300, 600, 450));
    row("DPI 0 counts as 72", 2, {"1", "1", "0", "0"}, 0, QRect(72, 72, 0, 0));
    // Reading stops at the first character that does not belong to the number: "12px" gives 12,
    // and "1,5" gives 1 because the comma is no decimal point here. With no leading number, as in
    // "abc" or an empty field, the value is 0.
    row("no number counts as 0", 0, {"abc", "", "12px", "1,5"}, 72, QRect(0, 0, 12, 1));
    // Units run from 0 to 4. Outside that range the expected answer is no rectangle at all, which
    // differs from an empty rectangle such as the 0 x 0 one in the DPI 0 row.
    row("unit past cm", 5, {"1", "1", "1", "1"}, 72, std::nullopt);
    row("negative unit", -1, {"1", "1", "1", "1"}, 72, std::nullopt);
}

void TestEditorGeometry::fieldsToPixels() {
    QFETCH(int, unit);
    QFETCH(QStringList, fields);
    QFETCH(int, dpi);
    QFETCH(std::optional<QRect>, expected);
    const auto got =
        cropPixelsFromFields(kPhoto.picture, {fields[0], fields[1], fields[2], fields[3]}, unit, dpi);
    // A failed QCOMPARE returns from the test, so past this line both sides hold a value or
    // neither does, and dereferencing got below is sound.
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected) QCOMPARE(*got, *expected);
}

// What the editor writes, the engine reads back as the crop that was drawn, as near as the
// unit's last digit reaches: every pixel in pixels, percent and mm; inch at D DPI every D / 100
// pixels and cm every 10 (the engine's cm), so those are off by at most half that step.
void TestEditorGeometry::fieldsReadBackAsTheDrawnCrop_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("unit");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("slack");
    for (QSize picture : {QSize(4000, 3000), QSize(6001, 4001), QSize(1201, 799), QSize(37, 23)}) {
        for (int dpi : {72, 300, 0}) {
            // Integer division on purpose of the table below: 300 DPI gives a step of 3 pixels,
            // while 72 DPI, and DPI 0 which counts as 72, gives 0 because two decimals of an inch
            // are then finer than a pixel.
            const int inchStep = (dpi > 0 ? dpi : 72) / 100;
            // Indexed by unit. For inches the half step is rounded up: (3 + 1) / 2 = 2 pixels at
            // 300 DPI and (0 + 1) / 2 = 0 at 72. A new unit needs an entry here as well as a
            // higher loop limit.
            const int slack[5] = {0, 0, (inchStep + 1) / 2, 0, 5};
            for (int unit = 0; unit <= 4; ++unit)
                QTest::addRow("%dx%d unit %d dpi %d", picture.width(), picture.height(), unit, dpi)
                    << picture << unit << dpi << slack[unit];
        }
    }
}

void TestEditorGeometry::fieldsReadBackAsTheDrawnCrop() {
    QFETCH(QSize, picture);
    QFETCH(int, unit);
    QFETCH(int, dpi);
    QFETCH(int, slack);
    const int W = picture.width(), H = picture.height();
    // The whole picture, two tiny rectangles near the corner, one in the middle and one flush with
    // the bottom right. The smallest picture, 37 x 23, still holds them: the last one starts at
    // (20, 0) there. A smaller picture would give it a negative origin.
    for (const QRect r : {QRect(0, 0, W, H), QRect(1, 2, 3, 4), QRect(2, 3, 5, 7), QRect(13, 7, W / 2, H / 3),
                          QRect(W - 17, H - 23, 17, 23)}) {
        const auto fields = cropFieldTexts(picture, r, unit, dpi);
        QVERIFY(fields);
        const auto back = cropPixelsFromFields(picture, *fields, unit, dpi);
        QVERIFY(back);
        // Width and height are compared instead of right() and bottom(), since each is a field
        // with its own rounding. The order x, y, width, height matches the order of the texts, so
        // index i in the failure message quotes the text that produced the wrong number.
        const int got[4] = {back->x(), back->y(), back->width(), back->height()};
        const int want[4] = {r.x(), r.y(), r.width(), r.height()};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(got[i] - want[i]) <= slack,
                     qPrintable(QStringLiteral("%1 of (%2, %3, %4, %5): %6 from \"%7\"")
                                    .arg(i)
                                    .arg(r.x())
                                    .arg(r.y())
                                    .arg(r.width())
                                    .arg(r.height())
                                    .arg(got[i])
                                    .arg((*fields)[i])));
    }
}

// A rectangle drawn on the canvas, taken to the picture and back, is the one drawn, for pictures
// larger than the canvas (odd sizes included).
void TestEditorGeometry::canvasAndPicturePixels() {
    // The way back is exact because a canvas pixel covers at least one picture pixel; the last
    // geometry, 600 x 600 on itself, is the limit. On the 4000-wide photo, canvas x 13 lies at
    // 86.67, and both 86 (12.9) and 87 (13.05) round back to 13. A picture smaller than the canvas
    // would lose positions.
    for (const EditorGeometry g :
         {kPhoto, EditorGeometry{{601, 400}, {6001, 4001}}, EditorGeometry{{600, 399}, {1201, 799}},
          EditorGeometry{{600, 600}, {600, 600}}}) {
        const int cw = g.canvas.width(), ch = g.canvas.height();
        for (const CropRect r : {CropRect{0, 0, cw, ch}, CropRect{1, 2, 3, 4}, CropRect{13, 7, 211, 97},
                                 CropRect{cw - 17, ch - 23, 17, 23}}) {
            const QRect px = picturePixels(g, r);
            // Guards the rectangles that touch the right and bottom edges, where rounding position
            // and size separately could reach one pixel past the picture.
            QVERIFY(QRect(QPoint(), g.picture).contains(px));
            QCOMPARE(canvasRect(g, px), r);
        }
    }
    // The whole canvas is the whole picture.
    QCOMPARE(picturePixels(kPhoto, {0, 0, 600, 450}), QRect(0, 0, 4000, 3000));
}

void TestEditorGeometry::press_data() {
    QTest::addColumn<CropRect>("rect");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("grab");
    const CropRect r{100, 100, 200, 150};
    // The rectangle covers x 100 to 299 and y 100 to 249, but its first column and row grab
    // nothing: the comparisons are strict on both sides. The handles thus take nine points each
    // way, 101 to 109 at the left and 291 to 299 at the right.
    QTest::newRow("first column") << r << QPoint(100, 150) << int(None);
    QTest::newRow("first row of the top-left handle") << r << QPoint(105, 100) << int(None);
    QTest::newRow("top-left handle") << r << QPoint(101, 101) << int(TopLeft);
    QTest::newRow("top-left handle, last point") << r << QPoint(109, 109) << int(TopLeft);
    // Point 110 belongs to neither area: the handle ends before it and the move area starts after
    // it.
    QTest::newRow("just past the top-left handle") << r << QPoint(110, 110) << int(None);
    QTest::newRow("bottom-right handle") << r << QPoint(299, 249) << int(BottomRight);
    QTest::newRow("bottom-right handle, first point") << r << QPoint(291, 241) << int(BottomRight);
    QTest::newRow("left of the bottom-right handle") << r << QPoint(290, 245) << int(None);
    QTest::newRow("last column") << r << QPoint(300, 245) << int(None);
    QTest::newRow("top-right handle") << r << QPoint(295, 105) << int(TopRight);
    QTest::newRow("bottom-left handle") << r << QPoint(105, 245) << int(BottomLeft);
    QTest::newRow("inside") << r << QPoint(200, 175) << int(Move);
    QTest::newRow("near a side, off the handles") << r << QPoint(200, 105) << int(None);
    QTest::newRow("outside") << r << QPoint(50, 50) << int(None);
    const CropRect tiny{0, 0, 18, 18};
    // At 18 pixels the handles, 1 to 9 and 9 to 17, share column and row 9, so the order of the
    // checks decides. (9, 9) lies in all four and goes to the top left; (9, 12) lies in both
    // bottom handles and goes to the bottom right.
    QTest::newRow("18 px: top-left before bottom-right") << tiny << QPoint(9, 9) << int(TopLeft);
    QTest::newRow("18 px: bottom-right before bottom-left") << tiny << QPoint(9, 12) << int(BottomRight);
    QTest::newRow("18 px: top-right") << tiny << QPoint(12, 5) << int(TopRight);
    QTest::newRow("18 px: bottom-left") << tiny << QPoint(5, 12) << int(BottomLeft);
    // The move area keeps more than 10 pixels from each side. At width 21 no whole number lies
    // strictly between 10 and 11; at width 22 only x 11 lies between 10 and 12.
    QTest::newRow("21 px wide: no move area") << CropRect{0, 0, 21, 40} << QPoint(10, 20) << int(None);
    QTest::newRow("22 px wide: a move area") << CropRect{0, 0, 22, 40} << QPoint(11, 20) << int(Move);
}

void TestEditorGeometry::press() {
    QFETCH(CropRect, rect);
    QFETCH(QPoint, at);
    QFETCH(int, grab);
    CropPress p;
    p.croprecDrag = p.cropmove = true; // left from an earlier press: a new press clears them
    const bool grabbed = cropPress(p, rect, at.x(), at.y());
    // The return value and the flags are checked separately, as they could disagree. Stale flags
    // show up in the next line: with both left true, grabOf would answer Move even for a press
    // outside.
    QCOMPARE(grabbed, grab != None);
    QCOMPARE(int(grabOf(p)), grab);
}

void TestEditorGeometry::drag_data() {
    QTest::addColumn<QPoint>("pressAt");
    QTest::addColumn<QList<QPoint>>("steps");
    QTest::addColumn<bool>("keepRatio");
    QTest::addColumn<std::optional<CropRect>>("expected"); // after the last step; none: unchanged
    // The rectangle (100, 100, 200, 150) on a 600 x 450 canvas; the picture's ratio is 4:3.
    auto row = [](const char* name, QPoint at, QList<QPoint> steps, bool ratio, std::optional<CropRect> r) {
        QTest::newRow(name) << at << steps << ratio << r;
    };
    // The grip is the offset from the rectangle's corner to the press, here (100, 75). The new
    // corner is the pointer minus the grip: 250 - 100 = 150 and 200 - 75 = 125.
    row("move keeps the grip", {200, 175}, {{250, 200}}, false, CropRect{150, 125, 200, 150});
    // The corner would be (450, 355). It stops at 600 - 200 = 400 and 450 - 150 = 300, and the
    // size stays whole.
    row("move stops at the right and bottom", {200, 175}, {{550, 430}}, false, CropRect{400, 300, 200, 150});
    row("move stops at the left and top", {200, 175}, {{50, 20}}, false, CropRect{0, 0, 200, 150});
    row("move ignores the box", {200, 175}, {{250, 200}}, true, CropRect{150, 125, 200, 150});
    // The press is 5 pixels inside the right and bottom edges and that distance is kept: the edges
    // go to 350 and 270, giving 250 x 170.
    row("bottom-right", {295, 245}, {{345, 265}}, false, CropRect{100, 100, 250, 170});
    // With the ratio kept, the width leads and the height follows: 250 / (4 / 3) = 187.5, rounded
    // to 188. The pointer's own height of 170 is dropped.
    row("bottom-right, kept ratio", {295, 245}, {{345, 265}}, true, CropRect{100, 100, 250, 188});
    row("bottom-right reaches the right edge", {295, 245}, {{595, 245}}, false, CropRect{100, 100, 500, 150});
    // The width asked for is 200 + (700 - 295) = 605. It is capped at the canvas's 600, and the
    // left edge gives way to 0 to make room.
    row("bottom-right slides left", {295, 245}, {{700, 245}}, false, CropRect{0, 100, 600, 150});
    row("bottom-right wider than the canvas", {295, 245}, {{800, 245}}, false, CropRect{0, 100, 600, 150});
    // The width is counted from the press, 200 + (500 - 295) = 405, but the left edge stays at 0,
    // where the first step pushed it, and does not return to 100. This row needs two steps because
    // the result depends on the rectangle handed on between them.
    row("bottom-right pushed stays pushed", {295, 245}, {{700, 245}, {500, 245}}, false,
        CropRect{0, 100, 405, 150});
    row("bottom-right slides up", {295, 245}, {{295, 545}}, false, CropRect{100, 0, 200, 450});
    // The width would be 200 + (110 - 295) = 15, and 15 itself is already refused: the step
    // returns no rectangle and the old one stands.
    row("bottom-right within 15 px freezes", {295, 245}, {{110, 245}}, false, std::nullopt);
    // The height from the pointer, 150 + (110 - 245) = 15, is still checked although the ratio
    // would replace it with 188.
    row("bottom-right, kept ratio, within 15 px down", {295, 245}, {{345, 110}}, true, std::nullopt);
    row("top-left", {105, 105}, {{45, 55}}, false, CropRect{40, 50, 260, 200});
    // The bottom right corner stays at (300, 250). The width is 300 - 40 = 260, the height 260 /
    // (4 / 3) = 195, and the top follows as 250 - 195 = 55 instead of the pointer's 50.
    row("top-left, kept ratio", {105, 105}, {{45, 55}}, true, CropRect{40, 55, 260, 195});
    // The left edge would be -50, so the width grows to 350 and the left is then set to 0. The
    // right edge therefore moves from 300 to 350.
    row("top-left past the left edge widens", {105, 105}, {{-45, 55}}, false, CropRect{0, 50, 350, 200});
    row("top-left within 15 px freezes", {105, 105}, {{290, 105}}, false, std::nullopt);
    row("top-right", {295, 105}, {{345, 85}}, false, CropRect{100, 80, 250, 170});
    // The bottom edge stays at 250, so the height of 188 puts the top at 250 - 188 = 62.
    row("top-right, kept ratio", {295, 105}, {{345, 85}}, true, CropRect{100, 62, 250, 188});
    row("bottom-left", {105, 245}, {{55, 265}}, false, CropRect{50, 100, 250, 170});
    row("bottom-left, kept ratio", {105, 245}, {{55, 265}}, true, CropRect{50, 100, 250, 188});
    row("a press that grabbed nothing", {50, 50}, {{80, 80}}, false, std::nullopt);
}

void TestEditorGeometry::drag() {
    QFETCH(QPoint, pressAt);
    QFETCH(QList<QPoint>, steps);
    QFETCH(bool, keepRatio);
    QFETCH(std::optional<CropRect>, expected);
    const CropRect start{100, 100, 200, 150};
    CropRect r = start;
    CropPress p;
    // The result is ignored because one row presses outside the rectangle on purpose; the drag
    // steps must then return nothing.
    cropPress(p, r, pressAt.x(), pressAt.y());
    std::optional<CropRect> last;
    for (const QPoint& at : steps) {
        last = cropDragStep(p, r, at.x(), at.y(), keepRatio, 4.0 / 3.0, QSize(600, 450));
        // A refused step leaves the rectangle as it was, and the next step goes on from there.
        // Only the last step's answer is compared with the expected one.
        if (last) r = *last;
    }
    QCOMPARE(last.has_value(), expected.has_value());
    if (expected) QCOMPARE(r, *expected);
}

void TestEditorGeometry::keepAspect() {
    // The height is the width divided by the ratio, 300 / 1.5 = 200; the old height of 50 plays no
    // part.
    QCOMPARE(keptAspect({10, 10, 300, 50}, 1.5), QRect(10, 10, 300, 200));
    // Wide pictures give heights below the 15-pixel step limit; nothing is clamped.
    QCOMPARE(keptAspect({10, 10, 40, 50}, 8.0), QRect(10, 10, 40, 5));
    // Ratio 0 stands for no picture: the rectangle comes back unchanged, since there is nothing to
    // divide by.
    QCOMPARE(keptAspect({10, 10, 300, 50}, 0), QRect(10, 10, 300, 50));
}

void TestEditorGeometry::heightFollowsWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<int>("height");
    // The canvas is 600 / (4 / 3) = 450 high and the default strip adds 50. In the 601 row, 400.67
    // rounds to 401 before the 50 is added.
    QTest::newRow("4000 x 3000 at 600") << 600 << 4.0 / 3.0 << 500;
    QTest::newRow("3:2 at 600") << 600 << 1.5 << 450;
    QTest::newRow("3:2 at 601") << 601 << 1.5 << 451;
    // Without a ratio the height is plain 0, with no strip added. That is why the second check in
    // the test skips this row: it would expect a negative height.
    QTest::newRow("no picture") << 600 << 0.0 << 0;
}

void TestEditorGeometry::heightFollowsWidth() {
    QFETCH(int, width);
    QFETCH(double, ratio);
    QFETCH(int, height);
    QCOMPARE(editorHeight(width, ratio), height);
    // Without a strip the canvas is the window: exactly the picture's proportions.
    if (ratio > 0) QCOMPARE(editorHeight(width, ratio, 0), height - kHeightAllowance);
}

void TestEditorGeometry::watermarkHit_data() {
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("hit");
    // The watermark's corner is at (100, 50).
    QTest::newRow("first column") << QPoint(100, 60) << QSize(40, 20) << false;
    QTest::newRow("first row") << QPoint(120, 50) << QSize(40, 20) << false;
    QTest::newRow("first point inside") << QPoint(101, 51) << QSize(40, 20) << true;
    QTest::newRow("last point inside") << QPoint(139, 69) << QSize(40, 20) << true;
    QTest::newRow("column past it") << QPoint(140, 60) << QSize(40, 20) << false;
    QTest::newRow("row past it") << QPoint(120, 70) << QSize(40, 20) << false;
    // A default QSize is -1 x -1, not 0 x 0, so the hit test has to cope with negative sides.
    QTest::newRow("no watermark") << QPoint(101, 51) << QSize() << false;
}

void TestEditorGeometry::watermarkHit() {
    QFETCH(QPoint, at);
    QFETCH(QSize, size);
    QFETCH(bool, hit);
    // The editors:: prefix is needed: inside the class, the slot of the same name hides the free
    // function.
    QCOMPARE(editors::watermarkHit({100, 50}, size, at.x(), at.y()), hit);
}

void TestEditorGeometry::watermarkDragStopsAtTheRightEdge() {
    const QPoint grip(-10, -5);
    // The grip is added to the pointer to give the watermark's corner: 200 - 10 = 190 and 100 - 5
    // = 95. A refused drag turns into (9999, 9999), so an unexpected refusal fails the comparison
    // instead of reading an empty optional.
    auto to = [&](int x, int y) { return watermarkDragTo(grip, x, y, 628).value_or(QPoint(9999, 9999)); };
    QCOMPARE(to(200, 100), QPoint(190, 95));
    QCOMPARE(to(637, 300), QPoint(627, 295));
    // The new left edge at the right edge: nothing moves, not even down.
    QVERIFY(!watermarkDragTo(grip, 638, 300, 628));
    QVERIFY(!watermarkDragTo(grip, 900, 100, 628));
    // No bound on the left, top or bottom.
    QCOMPARE(to(-50, -20), QPoint(-60, -25));
    QCOMPARE(to(100, 900), QPoint(90, 895));
}

void TestEditorGeometry::watermarkPercent_data() {
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("text");
    QTest::newRow("a quarter of 628") << 157 << 628 << "25.00";
    // The whole part is padded to two digits; a minus sign is not counted, as "-02.50" shows.
    QTest::newRow("5 of 500") << 5 << 500 << "01.00";
    QTest::newRow("left of the picture") << -10 << 400 << "-02.50";
    QTest::newRow("past the bottom") << 602 << 400 << "150.50";
    QTest::newRow("a third") << 1 << 3 << "33.33";
}

void TestEditorGeometry::watermarkPercent() {
    QFETCH(int, position);
    QFETCH(int, side);
    QFETCH(QString, text);
    QCOMPARE(percentText(percentOf(position, side)), text);
    // The way back uses the percentage itself, not its two-decimal text. The text's round trip is
    // checked in watermarkFieldReadsAsTheEdge.
    QCOMPARE(positionFromPercent(percentOf(position, side), side), position);
}

void TestEditorGeometry::watermarkScaledLikeThePicture_data() {
    QTest::addColumn<QSize>("watermark");
    QTest::addColumn<int>("pictureWidth");
    QTest::addColumn<QSize>("shown");
    // The factor is canvas width over picture width: 600 / 4000 = 0.15, so 200 x 100 shows as 30 x
    // 15. In the later rows 31 x 0.5 = 15.5 rounds up to 16, and 3 x 0.15 = 0.45 is raised to 1.
    QTest::newRow("picture wider than the canvas shrinks it") << QSize(200, 100) << 4000 << QSize(30, 15);
    QTest::newRow("picture narrower enlarges it") << QSize(200, 100) << 300 << QSize(400, 200);
    QTest::newRow("proportions kept") << QSize(90, 31) << 1200 << QSize(45, 16);
    QTest::newRow("at least a pixel") << QSize(3, 3) << 4000 << QSize(1, 1);
    QTest::newRow("none") << QSize() << 4000 << QSize();
}

void TestEditorGeometry::watermarkScaledLikeThePicture() {
    QFETCH(QSize, watermark);
    QFETCH(int, pictureWidth);
    QFETCH(QSize, shown);
    // The canvas 600 wide; its height (stretched) plays no part.
    QCOMPARE(shownWatermarkSize(watermark, {{600, 999}, {pictureWidth, 77}}), shown);
}

// The watermark dragged flush against the canvas's edges lands flush against the picture's edges,
// whatever the rounding of its shown size; between them the canvas position maps one to one.
void TestEditorGeometry::watermarkFlushStaysFlush_data() {
    QTest::addColumn<int>("canvas");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("own");
    QTest::newRow("6000 on 600, 420 wide") << 600 << 6000 << 420;
    QTest::newRow("1500 on 600, 420 wide") << 600 << 1500 << 420;
    // Here plain scaling misses the edge. The watermark shows as 219 x 601 / 4001 = 32.9, rounded
    // to 33, so flush right is canvas position 568. Scaled, that is 3781.3, while the true edge is
    // 4001 - 219 = 3782.
    QTest::newRow("odd sides") << 601 << 4001 << 219;
    QTest::newRow("picture smaller than the canvas") << 628 << 300 << 41;
    // The shown width fills the canvas, so canvas - shown is 0 and the watermark has no travel; a
    // mapping that divides by the travel must handle this.
    QTest::newRow("as wide as the picture") << 600 << 1200 << 1200;
}

void TestEditorGeometry::watermarkFlushStaysFlush() {
    QFETCH(int, canvas);
    QFETCH(int, picture);
    QFETCH(int, own);
    const int shown = shownWatermarkSize({own, own}, {{canvas, canvas}, {picture, picture}}).width();
    QCOMPARE(pictureEdge(0, canvas, shown, picture, own), 0LL);
    if (own < picture)
        QCOMPARE(pictureEdge(canvas - shown, canvas, shown, picture, own), (long long)picture - own);
    // Both ends, their neighbours, the middle, and positions off the canvas on either side. In the
    // row without travel some of these coincide or turn negative.
    for (int c : {0, 1, 7, (canvas - shown) / 2, canvas - shown - 1, canvas - shown, -30, canvas + 20}) {
        const long long p = pictureEdge(c, canvas, shown, picture, own);
        // Within a canvas pixel of plain scaling.
        QVERIFY(std::abs(p - double(c) * picture / canvas) <= double(picture) / canvas + 1);
        // With a picture smaller than the canvas, such as 300 on 628, about two canvas positions
        // share a picture pixel, so the way back cannot be exact.
        if (picture >= canvas) QCOMPARE(canvasEdge(p, canvas, shown, picture, own), c);
    }
}

// The text written for an edge is one the engine reads as that edge (two decimals of percent reach
// every pixel of pictures up to 10,000 pixels), negative and past the picture included.
void TestEditorGeometry::watermarkFieldReadsAsTheEdge() {
    // 9999 is close to the limit of two decimals: one pixel is just over 0.01 percent there, so
    // neighbouring edges still get different texts.
    for (int side : {1, 37, 799, 1500, 4001, 6000, 9999})
        for (long long edge : {0LL, 1LL, 2LL, (long long)side / 3, (long long)side - 1, (long long)side, -5LL,
                               (long long)side + 17}) {
            const QString text = textForEdge(edge, side);
            QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d{2,}\\.\\d\\d$")).match(text).hasMatch(),
                     qPrintable(text));
            // Below 100 pixels, only edges that are whole multiples of the side are read back: for
            // side 37 those are 0 and 37. The format of the text is checked for the others too.
            if (side >= 100 || edge % side == 0)
                QVERIFY2(edgeFromText(text, side) == edge,
                         qPrintable(QStringLiteral("%1 of %2: %3 reads as %4")
                                        .arg(edge)
                                        .arg(side)
                                        .arg(text)
                                        .arg(edgeFromText(text, side))));
        }
    QCOMPARE(edgeFromText(QStringLiteral("25.00"), 628), 157LL);
}

// The size the editors give the engine's picture, worked out from the file's size, is the size
// the engine's own resize and turn give it at full size, on an odd-sized picture.
void TestEditorGeometry::shownPictureHasTheEnginesSize_data() {
    QTest::addColumn<int>("resolution");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<bool>("proportional");
    QTest::addColumn<bool>("onlyDown");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QString>("angle");
    QTest::newRow("as it is") << 0 << 0 << ""
                              << "" << false << false << 0 << "";
    QTest::newRow("scale 150 px, ratio kept") << 1 << 0 << "150"
                                              << "" << true << false << 0 << "";
    QTest::newRow("scale 50 %, ratio kept") << 1 << 1 << "50"
                                            << "" << true << false << 0 << "";
    QTest::newRow("scale 120 x 80") << 1 << 0 << "120"
                                    << "80" << false << false << 0 << "";
    QTest::newRow("scale 2 inch at 72 DPI") << 1 << 2 << "2"
                                            << "" << true << false << 0 << "";
    QTest::newRow("scale to fit 100") << 3 << 0 << "100"
                                      << "100" << true << false << 0 << "";
    QTest::newRow("only down, asked larger") << 1 << 0 << "600"
                                             << "" << true << true << 0 << "";
    // The sides differ, 301 and 199, so a quarter turn that failed to swap them, or a half turn
    // that did, would show.
    QTest::newRow("rotate 90") << 0 << 0 << ""
                               << "" << false << false << 1 << "";
    QTest::newRow("rotate 180") << 0 << 0 << ""
                                << "" << false << false << 2 << "";
    QTest::newRow("rotate 270") << 0 << 0 << ""
                                << "" << false << false << 3 << "";
    QTest::newRow("scale 150 px, then rotate 90") << 1 << 0 << "150"
                                                  << "" << true << false << 1 << "";
    // The box around the turned picture measures about 360.2 x 322.8, so this row depends on both
    // sides rounding alike.
    QTest::newRow("free angle 30") << 0 << 0 << ""
                                   << "" << false << false << 4 << "30";
    QTest::newRow("free angle -10 after scale 50 %") << 1 << 1 << "50"
                                                     << "" << true << false << 4 << "-10";
    // A width of 150 is filled in although the mode is not a scaling one; it must have no effect,
    // while the turn still counts.
    QTest::newRow("crop mode: no resize") << 2 << 0 << "150"
                                          << "" << true << false << 3 << "";
}

void TestEditorGeometry::shownPictureHasTheEnginesSize() {
    QFETCH(int, resolution);
    QFETCH(int, unit);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(bool, proportional);
    QFETCH(bool, onlyDown);
    QFETCH(int, rotate);
    QFETCH(QString, angle);
    engine::EngineSettings s;
    s.encodeResolution = resolution;
    s.encodeUnit = unit;
    s.encoderencodeWidth = width;
    s.encoderencodeHeight = height;
    s.encodeScaleProportioneel = proportional;
    s.encodeOnlyScaleDownwards = onlyDown;
    s.encodeRotate = rotate;
    s.encodeRotateAngle = angle;
    // libvips has to be started before the first image is made below.
    imaging::ensureVips();
    // The pixels do not matter, only the size does. black() gives plain bands, and copy() tags
    // them as sRGB without changing a value.
    const imaging::Image upright(
        vips::VImage::black(301, 199, vips::VImage::option()->set("bands", 3))
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
        imaging::ColorSpace::sRGB());
    engine::FileWork work;
    // The same 72 is passed to shapedSize below. The two must agree, or the inch row, 2 x 72 = 144
    // pixels, would compare different requests.
    work.dpi = 72;
    const imaging::Image out = engine::processPicture(s, engine::FileContext(), work, upright, {},
                                                      engine::PictureStepsRun::BeforeCrop);
    // Checked before the size, so that a failed engine step is reported as itself and not as a
    // puzzling size difference.
    QVERIFY2(work.problems.isEmpty(), qPrintable(work.problems.join("; ")));
    QCOMPARE(shapedSize(s, 72, QSize(301, 199)), QSize(out.width(), out.height()));
}

// No application object is created, which suits these functions because they need neither a window
// nor an event loop. A test that adds a widget needs another main.
QTEST_APPLESS_MAIN(TestEditorGeometry)
#include "test_editorgeometry.moc"
