// From the editors to the batch: a crop drawn with the mouse and a watermark dragged into place,
// then the headless runner given every setting the settings window then holds (as the batch start
// reads them) crops and stamps the photo where the editors showed it.
#include "EditorTestUtil.h"

#include "core/GlobalProperties.h"
#include "settings/EngineSources.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/HUDTextField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace editortest;

namespace {

// Runs the headless runner on one file with the window's settings; the output's path.
QString runBatch(SettingsWindow* w, const QString& source, const QString& outDir, QString* log) {
    QStringList args;
    for (const settings::EngineSource& s : settings::engineSources())
        args << "--set"
             << QStringLiteral("%1=%2").arg(QString::fromLatin1(s.field), settings::settingText(*w, s));
    args << "--jobs"
         << "1"
         << "--out" << outDir << source;
    QProcess run;
    run.start(qEnvironmentVariable("VANTRELL_BINARY_DIR") + "/bench/vantrell-run", args);
    if (!run.waitForFinished(120000)) return {};
    *log = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
    for (const QString& line : log->split('\n'))
        if (line.startsWith("ok\t")) return line.section('\t', 2);
    return {};
}

VImage rgbPixels(const QString& path) {
    VImage im =
        VImage::new_from_file(path.toUtf8().constData(), VImage::option()->set("access", VIPS_ACCESS_RANDOM));
    return im.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_UCHAR).copy_memory();
}

bool isRed(const unsigned char* p) {
    return p[0] > 235 && p[1] < 25 && p[2] < 25;
}

// The bounding box of the red pixels of an RGB picture; empty when there are none.
QRect redBox(const VImage& rgb) {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    const auto* px = static_cast<const unsigned char*>(rgb.data());
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (isRed(px + 3 * (size_t(y) * rgb.width() + x))) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The photo as it is viewed, turned and mirrored as the settings rows say (quarters clockwise,
// then left-right, then top-bottom), by vips alone.
VImage turnedAsShown(const VImage& upright, int quarters, bool horizontal, bool vertical) {
    VImage out = upright;
    if (quarters == 1) out = out.rot90();
    if (quarters == 2) out = out.rot180();
    if (quarters == 3) out = out.rot270();
    if (horizontal) out = out.fliphor();
    if (vertical) out = out.flipver();
    return out.copy_memory();
}

// A QImage's RGB pixels as a vips image, row by row (its lines are padded).
VImage rgbOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray packed;
    for (int y = 0; y < rgb.height(); ++y)
        packed.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    return VImage::new_from_memory(packed.data(), size_t(packed.size()), rgb.width(), rgb.height(), 3,
                                   VIPS_FORMAT_UCHAR)
        .copy() // a memory image would be kept as it is, pointing at `packed`
        .copy_memory();
}

QRect globalsRect() {
    return QRect(GlobalProperties::croprecX, GlobalProperties::croprecY, GlobalProperties::croprecwidth,
                 GlobalProperties::croprecheight);
}

} // namespace

class TestEditorsEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    QString photo_;

private Q_SLOTS:
    void initTestCase() {
        // 900 x 600 as viewed, stored sideways with Orientation 6 at 300 DPI; noise, so that any
        // shift of a pixel shows.
        photo_ = cameraJpeg(texturePicture(900, 600), dir_.filePath("turned.jpg"));
        QVERIFY(!photo_.isEmpty());
    }
    void cleanup() {
        if (CropWindow* c = CropWindow::existing()) delete c;
        if (WatermarkWindow* e = WatermarkWindow::existing()) delete e;
        SettingsWindow::destroyInstance();
        settings::resetHooks();
    }
    void cropsAndStampsWhereTheEditorsShowed();
    void cropWritesTheDrawnRegionOfTheTurnedPicture_data();
    void cropWritesTheDrawnRegionOfTheTurnedPicture();
    void watermarkFlushInACornerStaysWhole_data();
    void watermarkFlushInACornerStaysWhole();
};

void TestEditorsEndToEnd::cropWritesTheDrawnRegionOfTheTurnedPicture_data() {
    QTest::addColumn<int>("rotate");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("fields");
    // About 60, 60, 300, 300 picture pixels in each unit, at the file's 300 DPI.
    const QStringList start[4] = {{"60", "60", "300", "300"},
                                  {"10", "10", "40", "40"},
                                  {"0.2", "0.2", "1", "1"},
                                  {"5", "5", "25", "25"}};
    const char* units[4] = {"px", "percent", "inch", "mm"};
    const char* mirrors[3] = {"", " horizontal mirror", " vertical mirror"};
    for (int rotate = 0; rotate <= 3; ++rotate)
        for (int m = 0; m < 3; ++m)
            for (int unit = 0; unit < 4; ++unit)
                QTest::addRow("rotate %d%s, %s", rotate * 90, mirrors[m], units[unit])
                    << rotate << (m == 1) << (m == 2) << unit << start[unit];
}

// The rectangle drawn with the mouse on the turned picture is the region the batch writes.
void TestEditorsEndToEnd::cropWritesTheDrawnRegionOfTheTurnedPicture() {
    QFETCH(int, rotate);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    QFETCH(int, unit);
    QFETCH(QStringList, fields);
    SettingsWindow* w = freshSettings(photo_);
    w->encodeFormat()->setListIndex(2); // PNG: the comparison sees the engine's own pixels
    w->encodeRotate()->setListIndex(rotate);
    w->encodeHorizontalMirror()->setValue(horizontal);
    w->encodeVerticalMirror()->setValue(vertical);
    w->encodeResolution()->setListIndex(2);
    w->encodeUnit()->setListIndex(unit);
    w->encodeCropPosX()->setText(fields[0]);
    w->encodeCropPosY()->setText(fields[1]);
    w->encodeCropWidth()->setText(fields[2]);
    w->encodeCropHeight()->setText(fields[3]);

    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    const QSize picture = rotate % 2 ? QSize(600, 900) : QSize(900, 600);
    QCOMPARE(c->pictureSize, picture);
    const QSize canvas = c->Canvas1()->size();
    // Moved by the inside, grown by the bottom-right handle, then the top-left handle pulled out.
    QRect r = globalsRect();
    QVERIFY2(r.width() > 40 && r.height() > 40, qPrintable(QString::number(r.width())));
    drag(c->Canvas1(), r.center(), {r.center() + QPoint(9, 4), r.center() + QPoint(23, 17)});
    r = globalsRect();
    const QPoint br = r.bottomRight() - QPoint(2, 2);
    drag(c->Canvas1(), br, {br + QPoint(20, 10), br + QPoint(41, 29)});
    r = globalsRect();
    const QPoint tl = r.topLeft() + QPoint(3, 3);
    drag(c->Canvas1(), tl, {tl - QPoint(5, 5), tl - QPoint(13, 9)});
    r = globalsRect();
    QVERIFY(r.width() > 60 && r.height() > 60);
    // The drawn rectangle in picture pixels: each edge at its canvas place.
    const double sx = double(picture.width()) / canvas.width(),
                 sy = double(picture.height()) / canvas.height();
    const QRect drawn(
        QPoint(qRound(r.left() * sx), qRound(r.top() * sy)),
        QPoint(qRound((r.left() + r.width()) * sx) - 1, qRound((r.top() + r.height()) * sy) - 1));
    // What the editor shows, at the picture's size here (it is small enough not to be reduced).
    QCOMPARE(c->CropImage.size(), picture);
    const VImage onScreen = rgbOf(c->CropImage).cast(VIPS_FORMAT_FLOAT);
    c->close();

    QString log;
    const QString out =
        runBatch(w, photo_, dir_.filePath(QStringLiteral("crop-%1").arg(QTest::currentDataTag())), &log);
    QVERIFY2(!out.isEmpty(), qPrintable(log));
    const VImage result = rgbPixels(out).cast(VIPS_FORMAT_FLOAT);
    const VImage shown = turnedAsShown(VImage::new_from_file(photo_.toUtf8().constData()).autorot(), rotate,
                                       horizontal, vertical);
    QCOMPARE(QSize(shown.width(), shown.height()), picture);
    // Where the output lies on the turned photo: the best match near the drawn corner.
    QPoint best;
    double bestDiff = 1e9;
    const int pw = std::min(result.width(), 60), ph = std::min(result.height(), 60);
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const int x = drawn.left() + dx, y = drawn.top() + dy;
            if (x < 0 || y < 0 || x + pw > shown.width() || y + ph > shown.height()) continue;
            const double d =
                (shown.extract_area(x, y, pw, ph).cast(VIPS_FORMAT_FLOAT) - result.extract_area(0, 0, pw, ph))
                    .abs()
                    .avg();
            if (d < bestDiff) bestDiff = d, best = QPoint(dx, dy);
        }
    const QRect written(drawn.topLeft() + best, QSize(result.width(), result.height()));
    const QString where = QStringLiteral("written (%1, %2, %3 x %4), drawn (%5, %6, %7 x %8); fields %9")
                              .arg(written.x())
                              .arg(written.y())
                              .arg(written.width())
                              .arg(written.height())
                              .arg(drawn.x())
                              .arg(drawn.y())
                              .arg(drawn.width())
                              .arg(drawn.height())
                              .arg(QStringList{w->encodeCropPosX()->text(), w->encodeCropPosY()->text(),
                                               w->encodeCropWidth()->text(), w->encodeCropHeight()->text()}
                                       .join(", "));
    // Each edge within a pixel of the drawn one.
    QVERIFY2(std::abs(written.left() - drawn.left()) <= 1 && std::abs(written.top() - drawn.top()) <= 1 &&
                 std::abs(written.right() - drawn.right()) <= 1 &&
                 std::abs(written.bottom() - drawn.bottom()) <= 1,
             qPrintable(where));
    // The whole output against that region of the turned photo (JPEG decoded alike, PNG out).
    const double mean = (shown.extract_area(written.x(), written.y(), written.width(), written.height())
                             .cast(VIPS_FORMAT_FLOAT) -
                         result)
                            .abs()
                            .avg();
    QVERIFY2(mean <= 2, qPrintable(QStringLiteral("mean difference %1; ").arg(mean) + where));
    // And against what the editor showed inside the rectangle.
    const double shownMean =
        (onScreen.extract_area(written.x(), written.y(), written.width(), written.height()) - result)
            .abs()
            .avg();
    QVERIFY2(
        shownMean <= 2,
        qPrintable(QStringLiteral("mean difference to the editor's picture %1; ").arg(shownMean) + where));
}

void TestEditorsEndToEnd::watermarkFlushInACornerStaysWhole_data() {
    QTest::addColumn<int>("resolution"); // 0 none, 1 Scale
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("width");
    QTest::addColumn<int>("rotate");
    QTest::addColumn<QSize>("picture"); // the engine's picture the watermark is stamped on
    QTest::addColumn<int>("corner");    // 0 top left, 1 top right, 2 bottom left, 3 bottom right
    const char* corners[4] = {"top left", "top right", "bottom left", "bottom right"};
    for (int corner = 0; corner < 4; ++corner) {
        QTest::addRow("no resize, %s", corners[corner]) << 0 << 0 << "" << 0 << QSize(900, 600) << corner;
        QTest::addRow("scale 1500 px, %s", corners[corner])
            << 1 << 0 << "1500" << 0 << QSize(1500, 1000) << corner;
        QTest::addRow("scale 50 %%, %s", corners[corner]) << 1 << 1 << "50" << 0 << QSize(450, 300) << corner;
        QTest::addRow("rotate 90, %s", corners[corner]) << 0 << 0 << "" << 1 << QSize(600, 900) << corner;
    }
}

// An opaque watermark dragged flush into a corner of the editor is stamped whole and flush in
// that corner of the output, whatever resize and turn come before it.
void TestEditorsEndToEnd::watermarkFlushInACornerStaysWhole() {
    QFETCH(int, resolution);
    QFETCH(int, unit);
    QFETCH(QString, width);
    QFETCH(int, rotate);
    QFETCH(QSize, picture);
    QFETCH(int, corner);
    const QString mark = dir_.filePath("opaque.png");
    if (!QFile::exists(mark))
        VImage::black(210, 110)
            .new_from_image({255, 0, 0})
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .pngsave(mark.toUtf8().constData());

    SettingsWindow* w = freshSettings(photo_);
    w->encodeFormat()->setListIndex(2);
    w->encodeResolution()->setListIndex(resolution);
    if (resolution == 1) {
        w->encodeUnit()->setListIndex(unit);
        w->encodeScaleProportioneel()->setValue(true);
        w->encodeWidth()->setText(width);
    }
    w->encodeRotate()->setListIndex(rotate);
    w->encodeImageWatermark()->setValue(true);
    w->VideoWaterMarkFile()->setText(mark);
    w->encoderWatermarktransparency()->setValue(100);
    w->WatermarkPosLeft()->setText("30");
    w->WatermarkPosTop()->setText("30");
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    QVERIFY(!e->PositionwaterparkPic.isNull());
    const QSize canvas = e->Canvas1()->size();
    // The canvas in the picture's proportions, the watermark at the engine's size on it.
    QVERIFY2(std::abs(canvas.height() - canvas.width() * double(picture.height()) / picture.width()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(canvas.width()).arg(canvas.height())));
    const QSize shown = e->PositionwaterparkPic.size();
    QVERIFY2(std::abs(shown.width() - 210.0 * canvas.width() / picture.width()) <= 1,
             qPrintable(QString::number(shown.width())));
    const QPoint target(corner % 2 ? canvas.width() - shown.width() : 0,
                        corner / 2 ? canvas.height() - shown.height() : 0);
    const QPoint grip(e->logoPosX + 4, e->logoPosY + 4);
    drag(e->Canvas1(), grip, {grip + QPoint(3, 3), grip + target - QPoint(e->logoPosX, e->logoPosY)});
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), target);
    e->close();

    QString log;
    const QString out =
        runBatch(w, photo_, dir_.filePath(QStringLiteral("mark-%1").arg(QTest::currentDataTag())), &log);
    QVERIFY2(!out.isEmpty(), qPrintable(log));
    const VImage result = rgbPixels(out);
    QCOMPARE(QSize(result.width(), result.height()), picture);
    const QRect box = redBox(result);
    const QString where = QStringLiteral("watermark at (%1, %2, %3 x %4) on %5 x %6; fields %7, %8")
                              .arg(box.x())
                              .arg(box.y())
                              .arg(box.width())
                              .arg(box.height())
                              .arg(result.width())
                              .arg(result.height())
                              .arg(w->WatermarkPosLeft()->text(), w->WatermarkPosTop()->text());
    // Wholly visible: its own size, every pixel of it in the picture.
    QVERIFY2(box.size() == QSize(210, 110), qPrintable(where));
    // Flush with the corner.
    const int dx = corner % 2 ? picture.width() - 1 - box.right() : box.left();
    const int dy = corner / 2 ? picture.height() - 1 - box.bottom() : box.top();
    QVERIFY2(dx >= 0 && dx <= 2 && dy >= 0 && dy <= 2, qPrintable(where));
}

void TestEditorsEndToEnd::cropsAndStampsWhereTheEditorsShowed() {
    // 1200 x 900 as viewed, stored sideways with Orientation 6 at 300 DPI; noise, so that every
    // place in it can be told from its neighbours.
    const QString photo = cameraJpeg(texturePicture(1200, 900), dir_.filePath("photo.jpg"));
    QVERIFY(!photo.isEmpty());
    const QString mark = dir_.filePath("mark.png");
    VImage::black(60, 40)
        .new_from_image({255, 0, 0})
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .pngsave(mark.toUtf8().constData());

    SettingsWindow* w = freshSettings(photo);
    w->encodeFormat()->setListIndex(2); // PNG: the probes compare exact pixels
    w->encodeResolution()->setListIndex(2);
    w->encodeUnit()->setListIndex(3); // mm, at the file's 300 DPI
    w->encodeCropPosX()->setText("10");
    w->encodeCropPosY()->setText("10");
    w->encodeCropWidth()->setText("50");
    w->encodeCropHeight()->setText("40");

    // The crop: moved by the inside, then grown by the bottom-right handle.
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    QCOMPARE(c->Canvas1()->size(), QSize(600, 450));
    const QRect start(GlobalProperties::croprecX, GlobalProperties::croprecY, GlobalProperties::croprecwidth,
                      GlobalProperties::croprecheight);
    drag(c->Canvas1(), start.center(), {start.center() + QPoint(20, 10), start.center() + QPoint(53, 29)});
    const QPoint corner(GlobalProperties::croprecX + GlobalProperties::croprecwidth - 3,
                        GlobalProperties::croprecY + GlobalProperties::croprecheight - 3);
    drag(c->Canvas1(), corner, {corner + QPoint(30, 20), corner + QPoint(77, 41)});
    // What the editor shows, in picture pixels (2 per canvas pixel each way).
    const QRect crop(GlobalProperties::croprecX * 2, GlobalProperties::croprecY * 2,
                     GlobalProperties::croprecwidth * 2, GlobalProperties::croprecheight * 2);
    QVERIFY2(crop.width() > 300 && crop.height() > 250, qPrintable(QString::number(crop.width())));
    c->close();

    // The watermark, opaque, dragged to 70 picture pixels inside the crop's top-left corner.
    w->encodeImageWatermark()->setValue(true);
    w->VideoWaterMarkFile()->setText(mark);
    w->encoderWatermarktransparency()->setValue(100);
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    QVERIFY(!e->PositionwaterparkPic.isNull());
    const QSize canvas = e->Canvas1()->size();
    const QPoint target(qRound((crop.x() + 70) * canvas.width() / 1200.0),
                        qRound((crop.y() + 90) * canvas.height() / 900.0));
    const QPoint grip(e->logoPosX + 4, e->logoPosY + 4);
    drag(e->Canvas1(), grip, {grip + QPoint(10, 10), grip + target - QPoint(e->logoPosX, e->logoPosY)});
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), target);
    // Where the editor shows the watermark's corner, in picture pixels.
    const QPointF stamp(e->logoPosX * 1200.0 / canvas.width(), e->logoPosY * 900.0 / canvas.height());
    QCOMPARE(w->VideoWatermarkPos()->ListIndex(), 0);
    e->close();

    QString log;
    const QString out = runBatch(w, photo, dir_.filePath("out"), &log);
    QVERIFY2(!out.isEmpty(), qPrintable(log));
    const VImage result = rgbPixels(out);
    // The photo as vips turns it by its tag: the reference the probes compare with.
    const VImage shown = VImage::new_from_file(photo.toUtf8().constData()).autorot().copy_memory();
    QCOMPARE(shown.width(), 1200);

    // The size that was drawn, within a pixel of the unit's rounding.
    QVERIFY2(std::abs(result.width() - crop.width()) <= 1 && std::abs(result.height() - crop.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2 for %3 x %4")
                            .arg(result.width())
                            .arg(result.height())
                            .arg(crop.width())
                            .arg(crop.height())));
    // The part that was drawn: a patch clear of the watermark is the photo's own pixels at the
    // crop's corner (give or take the unit's rounding).
    const VImage patch = result.extract_area(2, 2, 40, 40).cast(VIPS_FORMAT_FLOAT);
    QPoint best;
    double bestDiff = 1e9;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const double d =
                (shown.extract_area(crop.x() + 2 + dx, crop.y() + 2 + dy, 40, 40).cast(VIPS_FORMAT_FLOAT) -
                 patch)
                    .abs()
                    .avg();
            if (d < bestDiff) bestDiff = d, best = QPoint(dx, dy);
        }
    QVERIFY2(bestDiff < 0.5, qPrintable(QString::number(bestDiff)));
    QVERIFY2(std::abs(best.x()) <= 1 && std::abs(best.y()) <= 1,
             qPrintable(QStringLiteral("the crop begins %1, %2 pixels off").arg(best.x()).arg(best.y())));

    // The watermark: 60 x 40 red where the editor showed its corner.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    const auto* px = static_cast<const unsigned char*>(result.data());
    for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x)
            if (isRed(px + 3 * (size_t(y) * result.width() + x))) {
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
    QVERIFY2(right >= 0, "no watermark in the output");
    QCOMPARE(QSize(right - left + 1, bottom - top + 1), QSize(60, 40));
    const QPointF found(crop.x() + best.x() + left, crop.y() + best.y() + top);
    QVERIFY2(std::abs(found.x() - stamp.x()) <= 1.5 && std::abs(found.y() - stamp.y()) <= 1.5,
             qPrintable(QStringLiteral("stamped at %1, %2; shown at %3, %4")
                            .arg(found.x())
                            .arg(found.y())
                            .arg(stamp.x())
                            .arg(stamp.y())));
}

QTEST_MAIN(TestEditorsEndToEnd)
#include "test_editors_endtoend.moc"
