// The crop editor driven as the user drives it: opened with Edit Cropping on a photo a camera held
// sideways, the rectangle drawn with the mouse, the crop fields in every unit, reopening, the Keep
// Aspect Ratio box, a zero DPI, another resize mode, a resized window and a file that cannot be read.
#include "EditorTestUtil.h"
#include "TestWaits.h"

#include "core/GlobalProperties.h"
#include "engine/FilterChain.h"
#include "platform/Numbers.h"
#include "settings/EngineSources.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace editortest;
using editors::CropRect;

namespace QTest {
template <> char* toString(const editors::CropRect& r) {
    return qstrdup(
        QStringLiteral("(%1, %2, %3, %4)").arg(r.X).arg(r.Y).arg(r.W).arg(r.H).toUtf8().constData());
}
} // namespace QTest

namespace {

CropRect globals() {
    return {GlobalProperties::croprecX, GlobalProperties::croprecY, GlobalProperties::croprecwidth,
            GlobalProperties::croprecheight};
}

QStringList labels(CropWindow* c) {
    return {c->Label6()->text(), c->Label7()->text(), c->Label8()->text(), c->Label9()->text()};
}

// Resize mode Crop, a unit and the four fields, as the user would set them.
void cropSettings(SettingsWindow* w, int unit, const QStringList& fields) {
    w->encodeResolution()->setListIndex(2);
    w->encodeUnit()->setListIndex(unit);
    setCropFields(w, fields);
}

// A canvas rectangle (600 x 450 canvas on a 4000 x 3000 picture) in a unit at a DPI, worked out
// from what the units mean: picture pixels, percent of the picture, inches, mm and cm.
double inUnit(double canvasPixels, bool across, int unit, double dpi) {
    const double picturePixels = canvasPixels * (across ? 4000.0 / 600 : 3000.0 / 450);
    switch (unit) {
    case 0:
        return picturePixels;
    case 1:
        return picturePixels / (across ? 4000.0 : 3000.0) * 100;
    case 2:
        return picturePixels / dpi;
    case 3:
        return picturePixels / dpi * 25.4;
    default:
        return picturePixels / dpi * 2.54;
    }
}

} // namespace

class TestCropWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString photo_;

private Q_SLOTS:
    void initTestCase() {
        // 4000 x 3000 as it is viewed; stored 3000 x 4000 with Orientation 6, 300 DPI.
        photo_ = cameraJpeg(gradientPicture(4000, 3000), dir_.filePath("sideways.jpg"));
        QVERIFY(!photo_.isEmpty());
    }
    void init() {
        GlobalProperties::croprecX = GlobalProperties::croprecY = 0;
        GlobalProperties::croprecwidth = GlobalProperties::croprecheight = 0;
    }
    void cleanup() {
        if (CropWindow* c = CropWindow::existing()) delete c;
        SettingsWindow::destroyInstance();
        settings::resetHooks();
    }

    void opensOnTheUprightPicture_data();
    void opensOnTheUprightPicture();
    void mouseDragWritesTheDrawnRectangle_data();
    void mouseDragWritesTheDrawnRectangle();
    void keepAspectRatioReachesTheFields();
    void eachDragStepAsksThePreviewForAPass();
    void zeroDpiCountsAs72();
    void otherResizeModeWritesNoField();
    void paintsTheRectangleItHolds();
    void resizedWindowKeepsThePartOfThePicture();
    void unreadableFileIsReportedAndLosesNothing();
    void noSelectionOpensNothing();
};

void TestCropWindow::opensOnTheUprightPicture_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<CropRect>("rect");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("percent") << 1 << QStringList{"0", "0", "100", "100"} << CropRect{0, 0, 600, 450}
                             << QStringList{"Pos X: 0", "Pos Y: 0", "Width: 4000", "Height: 3000"};
    // One canvas size both ways: the labels give back the pixels that were typed.
    QTest::newRow("pixels") << 0 << QStringList{"400", "300", "2000", "1500"} << CropRect{60, 45, 300, 225}
                            << QStringList{"Pos X: 400", "Pos Y: 300", "Width: 2000", "Height: 1500"};
    // The file's own 300 DPI; the labels give the pixels the engine cuts.
    QTest::newRow("inch") << 2 << QStringList{"1", "1", "2", "1.5"} << CropRect{45, 45, 90, 68}
                          << QStringList{"Pos X: 300", "Pos Y: 300", "Width: 600", "Height: 450"};
    QTest::newRow("mm") << 3 << QStringList{"25.4", "25.4", "50.8", "38.1"} << CropRect{45, 45, 90, 68}
                        << QStringList{"Pos X: 300", "Pos Y: 300", "Width: 600", "Height: 450"};
    QTest::newRow("cm") << 4 << QStringList{"2.54", "2.54", "5.08", "3.81"} << CropRect{45, 45, 90, 68}
                        << QStringList{"Pos X: 300", "Pos Y: 300", "Width: 600", "Height: 450"};
}

void TestCropWindow::opensOnTheUprightPicture() {
    QFETCH(int, unit);
    QFETCH(QStringList, fields);
    QFETCH(CropRect, rect);
    QFETCH(QStringList, labels);
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, unit, fields);
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    QVERIFY(c->isVisible());
    QCOMPARE(c->windowTitle(), QStringLiteral("Crop"));
    QCOMPARE(c->size(), QSize(600, 500));
    QCOMPARE(c->Canvas1()->geometry(), QRect(0, 50, 600, 450));
    QCOMPARE(c->pictureSize, QSize(4000, 3000));
    QCOMPARE(globals(), rect);
    QCOMPARE(::labels(c), labels);
    // Opening writes nothing back.
    QCOMPARE(cropFields(w), fields);
}

void TestCropWindow::mouseDragWritesTheDrawnRectangle_data() {
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("pixels") << 0 << QStringList{"400", "300", "2000", "1500"};
    QTest::newRow("percent") << 1 << QStringList{"10", "10", "50", "50"};
    QTest::newRow("inch") << 2 << QStringList{"1", "1", "6", "5"};
    QTest::newRow("mm") << 3 << QStringList{"25.4", "25.4", "152.4", "127"};
    QTest::newRow("cm") << 4 << QStringList{"2.54", "2.54", "15.24", "12.7"};
}

// The fields end with the rectangle that was drawn, after the last step and its corrections, and
// reopening shows that same rectangle.
void TestCropWindow::mouseDragWritesTheDrawnRectangle() {
    QFETCH(int, unit);
    QFETCH(QStringList, fields);
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, unit, fields);
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    const CropRect start = globals();
    QVERIFY(start.W > 40 && start.H > 40);

    // Move it by the inside, then widen it by the bottom-right handle past the right edge, where
    // it slides left.
    const QPoint inside(start.X + start.W / 2, start.Y + start.H / 2);
    drag(c->Canvas1(), inside, {inside + QPoint(7, 3), inside + QPoint(31, 17)});
    const CropRect moved{start.X + 31, start.Y + 17, start.W, start.H};
    QCOMPARE(globals(), moved);
    const QPoint handle(moved.X + moved.W - 4, moved.Y + moved.H - 4);
    drag(c->Canvas1(), handle, {handle + QPoint(20, 11), handle + QPoint(280, 13)});
    const CropRect drawn = globals();
    QCOMPARE(drawn.X + drawn.W, 600); // slid left at the edge
    QVERIFY(drawn.X > 0);
    QCOMPARE(drawn.H, moved.H + 13);

    // The engine reads the written fields as the drawn rectangle, in picture pixels (4000 x 3000 on
    // 600 x 450), give or take the unit's last digit: 0.01 inch is 3 pixels at 300 DPI, and the
    // engine's cm falls on multiples of 10.
    const QStringList written = cropFields(w);
    engine::FileWork work;
    work.dpi = 300;
    const engine::CropRequest read = engine::cropRequest(settings::engineSettings(*w), work, 4000, 3000);
    QVERIFY(read.applies);
    const double sx = 4000.0 / 600, sy = 3000.0 / 450;
    const long long got[4] = {read.left, read.top, read.left + read.width, read.top + read.height};
    const double want[4] = {drawn.X * sx, drawn.Y * sy, (drawn.X + drawn.W) * sx, (drawn.Y + drawn.H) * sy};
    const double slack[5] = {1, 1, 2, 1, 6};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(std::abs(got[i] - want[i]) <= slack[unit],
                 qPrintable(QStringLiteral("edge %1: %2 from %3, drawn %4")
                                .arg(i)
                                .arg(got[i])
                                .arg(written.join(", "))
                                .arg(want[i])));
    QCOMPARE(labels(c)[0], QStringLiteral("Pos X: %1").arg(read.left));

    // Reopened, the editor shows the rectangle that was drawn.
    delete c;
    c = openCropEditor(w);
    QVERIFY(c);
    QCOMPARE(globals(), drawn);
    QCOMPARE(cropFields(w), written);
}

void TestCropWindow::keepAspectRatioReachesTheFields() {
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, 0, {"400", "300", "2000", "600"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    QCOMPARE(globals(), (CropRect{60, 45, 300, 90}));
    click(c->RecKeepAspectRatio(), {8, 12});
    QVERIFY(c->RecKeepAspectRatio()->Value());
    // 4:3: the height follows the width at once, in the rectangle and in the fields.
    QCOMPARE(globals(), (CropRect{60, 45, 300, 225}));
    QCOMPARE(cropFields(w), (QStringList{"400", "300", "2000", "1500"}));
    QCOMPARE(labels(c)[3], QStringLiteral("Height: 1500"));
    // With the box on a corner drag keeps the ratio.
    const QPoint handle(60 + 300 - 4, 45 + 225 - 4);
    drag(c->Canvas1(), handle, {handle + QPoint(60, 5)});
    QCOMPARE(globals(), (CropRect{60, 45, 360, 270}));
    QCOMPARE(cropFields(w), (QStringList{"400", "300", "2400", "1800"}));
}

// The live preview follows the crop while it is dragged, not only after another control moves.
void TestCropWindow::eachDragStepAsksThePreviewForAPass() {
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, 0, {"400", "300", "2000", "1500"});
    int passes = 0;
    QStringList seen;
    settings::hooks().previewVisible = [] { return true; };
    settings::hooks().updatePreview = [&] {
        ++passes;
        seen << cropFields(w).join(",");
    };
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    passes = 0;
    seen.clear();
    drag(c->Canvas1(), QPoint(200, 150), {QPoint(203, 151), QPoint(210, 155), QPoint(230, 160)});
    QCOMPARE(passes, 3);
    // Each pass sees the fields of its own step.
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.last(), cropFields(w).join(","));
    QVERIFY(seen[0] != seen[2]);
}

void TestCropWindow::zeroDpiCountsAs72() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodedpi()->setListIndex(1); // Change
    w->encodeNewDPI()->setText("0");
    cropSettings(w, 2, {"1", "1", "2", "2"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    QCOMPARE(c->cropDPI, 72);
    // 72 picture pixels are 10.8 canvas pixels.
    QCOMPARE(globals(), (CropRect{11, 11, 21, 21})); // edges at 10.8 and 32.4
    drag(c->Canvas1(), QPoint(20, 20), {QPoint(20, 21)});
    for (const QString& f : cropFields(w))
        QVERIFY2(std::isfinite(platform::Val(f)) && !f.contains("inf"), qPrintable(f));
    // A press on the top-left handle too near the opposite corner to resize: the fields keep the
    // crop they were read as, 144 picture pixels at 72 DPI.
    QCOMPARE(cropFields(w)[2], QStringLiteral("2"));
}

void TestCropWindow::otherResizeModeWritesNoField() {
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, 0, {"400", "300", "2000", "1500"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    w->encodeResolution()->setListIndex(1); // Scale, while the editor is open: set up for it
    QTRY_VERIFY_WITH_TIMEOUT(!c->loading(), testwaits::kWorkMs);
    const QStringList before = cropFields(w);
    drag(c->Canvas1(), QPoint(200, 150), {QPoint(230, 160)});
    QCOMPARE(globals(), (CropRect{90, 55, 300, 225}));
    QCOMPARE(labels(c)[0], QStringLiteral("Pos X: 600"));
    QCOMPARE(cropFields(w), before);
    // Opened again in that mode the rectangle is not read from the fields.
    c->InitialiseCropping();
    QTRY_VERIFY_WITH_TIMEOUT(!c->loading(), testwaits::kWorkMs);
    QCOMPARE(globals(), (CropRect{90, 55, 300, 225}));
}

void TestCropWindow::paintsTheRectangleItHolds() {
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, 0, {"400", "300", "2000", "1500"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    const QImage shown = c->Canvas1()->grab().toImage();
    const QImage plain = c->CropImage.scaled(600, 450, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    auto brightness = [](const QImage& im, QPoint p) { return qGray(im.pixel(p)); };
    // Inside the rectangle (off the handles) the picture as it is; outside it at half its light.
    for (QPoint p : {QPoint(200, 150), QPoint(75, 60), QPoint(345, 255)})
        QVERIFY2(std::abs(brightness(shown, p) - brightness(plain, p)) <= 2,
                 qPrintable(QString::number(p.x())));
    for (QPoint p : {QPoint(58, 150), QPoint(200, 43), QPoint(362, 150), QPoint(200, 272), QPoint(500, 400)})
        QVERIFY2(std::abs(brightness(shown, p) - brightness(plain, p) / 2) <= 2,
                 qPrintable(QString::number(p.x())));
    // The corner handles: a white outline.
    QVERIFY(brightness(shown, QPoint(60, 50)) > 200);
    QVERIFY(brightness(shown, QPoint(359, 269)) > 200);
}

// A wider window stretches the picture; the rectangle goes with it, over the same part.
void TestCropWindow::resizedWindowKeepsThePartOfThePicture() {
    SettingsWindow* w = freshSettings(photo_);
    cropSettings(w, 0, {"400", "300", "2000", "1500"});
    CropWindow* c = openCropEditor(w);
    QVERIFY(c);
    c->resize(500, 300);
    QCOMPARE(c->size(), QSize(500, 425));
    QCOMPARE(c->Canvas1()->size(), QSize(500, 375));
    // Picture pixels 400 to 2400 across and 300 to 1800 down, at 8 to a canvas pixel.
    QCOMPARE(globals(), (CropRect{50, 38, 250, 187}));
    QCOMPARE(cropFields(w), (QStringList{"400", "300", "2000", "1500"}));
    c->resize(600, 500);
    QCOMPARE(globals(), (CropRect{60, 45, 300, 225}));
    // Wider than the screen leaves room for: held to the widest whose height still fits.
    const QSize room = c->screen()->availableGeometry().size();
    c->resize(room.width() * 2, 300);
    QVERIFY2(c->frameGeometry().height() <= room.height() && c->width() <= room.width(),
             qPrintable(QStringLiteral("%1 x %2").arg(c->width()).arg(c->height())));
    QCOMPARE(c->height(), editors::editorHeight(c->width(), 4.0 / 3.0));
}

void TestCropWindow::unreadableFileIsReportedAndLosesNothing() {
    const QString broken = dir_.filePath("broken.jpg");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG", 22));
    f.close();
    SettingsWindow* w = freshSettings(broken);
    cropSettings(w, 0, {"400", "300", "2000", "1500"});
    GlobalProperties::croprecX = 7;
    settingstest::Messages messages;
    click(w->HUDButton1());
    QTRY_VERIFY_WITH_TIMEOUT(!CropWindow::existing(), testwaits::kWorkMs);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].startsWith("broken.jpg cannot be shown for cropping: "),
             qPrintable(messages.shown[0]));
    QCOMPARE(cropFields(w), (QStringList{"400", "300", "2000", "1500"}));
    QCOMPARE(GlobalProperties::croprecX, 7);
}

void TestCropWindow::noSelectionOpensNothing() {
    SettingsWindow* w = freshSettings(photo_);
    settings::hooks().hasSelection = [] { return false; };
    cropSettings(w, 0, {"400", "300", "2000", "1500"});
    settingstest::Messages messages;
    click(w->HUDButton1());
    QVERIFY(!CropWindow::existing());
    QCOMPARE(messages.shown, QStringList{"No image file selected to crop"});
}

QTEST_MAIN(TestCropWindow)
#include "test_cropwindow.moc"
