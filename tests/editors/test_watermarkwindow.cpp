// The watermark-position editor driven as the user drives it: opened with Set Pos on a photo a
// camera held sideways, the watermark the engine would stamp, dragged with the mouse into percent
// positions, the stop at the right edge, the settings that rebuild it, a missing watermark, a
// resized window and a picture that cannot be read.
#include "EditorTestUtil.h"
#include "TestWaits.h"

#include "imaging/ops/TextPicture.h"
#include "platform/Numbers.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDTextField.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace editortest;

namespace {

QStringList positionFields(SettingsWindow* w) {
    return {w->WatermarkPosLeft()->text(), w->WatermarkPosTop()->text()};
}

// The text watermark's own size, as the engine draws it at `size` pixels.
QSize textSize(const QString& text, double size) {
    return imaging::renderTextPicture(text, QStringLiteral("System"), size, Qt::white).size();
}

// A watermark of that own size as the editor shows it: the picture's (1200 wide) scale on the
// canvas, its own proportions kept.
QSize shownOn(int canvasWidth, QSize own) {
    const int w = qRound(double(canvasWidth) / 1200 * own.width());
    return {w, qRound(w * double(own.height()) / own.width())};
}

} // namespace

class TestWatermarkWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString photo_, dated_, redMark_;

    // Text watermark on, the position fields at Left, Top: Set Pos.
    WatermarkWindow* openWithText(SettingsWindow* w, const QString& left, const QString& top) {
        w->encodeTextWatermark()->setValue(true);
        w->WatermarkPosLeft()->setText(left);
        w->WatermarkPosTop()->setText(top);
        return openWatermarkEditor(w);
    }

private Q_SLOTS:
    void initTestCase() {
        // 1200 x 800 as viewed (3:2), stored sideways with Orientation 6.
        photo_ = cameraJpeg(gradientPicture(1200, 800), dir_.filePath("sideways.jpg"));
        QVERIFY(!photo_.isEmpty());
        dated_ = dir_.filePath("dated.jpg");
        QVERIFY(QFile::copy(photo_, dated_));
        QProcess exiv2;
        exiv2.start("exiv2", {"-M", "set Exif.Photo.DateTimeOriginal 2021:06:01 10:20:30", dated_});
        QVERIFY(exiv2.waitForFinished(30000) && exiv2.exitCode() == 0);
        // A red badge, half transparent at its border, as a logo PNG is.
        redMark_ = dir_.filePath("mark.png");
        VImage red = VImage::black(80, 40).new_from_image({255, 0, 0, 255}).copy_memory();
        red = red.copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).copy_memory();
        red.draw_rect({255, 0, 0, 128}, 0, 0, 80, 40, VImage::option()->set("fill", false));
        red.pngsave(redMark_.toUtf8().constData());
    }
    void cleanup() {
        if (WatermarkWindow* e = WatermarkWindow::existing()) delete e;
        SettingsWindow::destroyInstance();
        settings::resetHooks();
    }

    void setPosOpensOnTheEnginesWatermark();
    void dragWritesThePercentPosition();
    void dragStopsAtTheRightEdge();
    void eachDragStepAsksThePreviewForAPass();
    void pressOnTheEdgeStartsNoDrag();
    void bothKindsOnShowThePicture();
    void dateChosenShowsThePicturesDate();
    void missingWatermarkDrawsThePictureOnly();
    void settingsRebuildIt();
    void resizedWindowKeepsTheRuleAndThePlace();
    void unreadablePictureIsReported();
};

void TestWatermarkWindow::setPosOpensOnTheEnginesWatermark() {
    SettingsWindow* w = freshSettings(photo_);
    w->VideoWatermarkPos()->setListIndex(3); // Center
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QCOMPARE(e->windowTitle(), QStringLiteral("Watermark Position"));
    QCOMPARE(w->VideoWatermarkPos()->ListIndex(), 0); // Custom
    // 628 wide and as high as a 3:2 picture asks: the canvas is the whole window, not stretched.
    QCOMPARE(e->size(), QSize(628, 419));
    QCOMPARE(e->Canvas1()->geometry(), QRect(0, 0, 628, 419));
    QCOMPARE(e->pictureAspectRatio, 1.5);
    // 10 % and 20 % of the picture, within a canvas pixel.
    QVERIFY2(std::abs(e->logoPosX - 62.8) <= 1 && std::abs(e->logoPosY - 83.8) <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(e->logoPosX).arg(e->logoPosY)));
    // The engine's text picture (96 pixels) at the picture's scale on the canvas.
    QCOMPARE(e->PositionwaterparkPic.size(), shownOn(628, textSize("Vantrell Watermark", 96)));
    QCOMPARE(positionFields(w), (QStringList{"10", "20"})); // opening writes nothing
}

void TestWatermarkWindow::dragWritesThePercentPosition() {
    SettingsWindow* w = freshSettings(photo_);
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    const QPoint start(e->logoPosX, e->logoPosY);
    const QPoint grip = start + QPoint(5, 5);
    drag(e->Canvas1(), grip, {grip + QPoint(40, -30), grip + QPoint(94, -79)});
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), start + QPoint(94, -79));
    QVERIFY(!e->isLogoDragging);
    // Two decimals of percent, which the engine reads as the picture pixel the corner shows
    // (1200 x 800 on 628 x 419: within a canvas pixel).
    const QStringList written = positionFields(w);
    for (const QString& f : written)
        QVERIFY2(QRegularExpression(QStringLiteral("^-?\\d{2,}\\.\\d\\d$")).match(f).hasMatch(),
                 qPrintable(f));
    QVERIFY2(std::abs(platform::Val(written[0]) * 12 - e->logoPosX * 1200.0 / 628) <= 2 &&
                 std::abs(platform::Val(written[1]) * 8 - e->logoPosY * 800.0 / 419) <= 2,
             qPrintable(written.join(", ")));
    // Past the left and top edges: negative percentages.
    const QPoint again(e->logoPosX + 5, e->logoPosY + 5);
    drag(e->Canvas1(), again, {again + QPoint(-170, -20)});
    QVERIFY2(positionFields(w)[0].startsWith("-0") && positionFields(w)[1].startsWith("-0"),
             qPrintable(positionFields(w).join(", ")));
}

void TestWatermarkWindow::dragStopsAtTheRightEdge() {
    SettingsWindow* w = freshSettings(photo_);
    WatermarkWindow* e = openWithText(w, "50", "50");
    QVERIFY(e);
    const QPoint corner(e->logoPosX, e->logoPosY);
    const QPoint grip = corner + QPoint(5, 5);
    const int toEdge = 627 - corner.x();
    QTest::mousePress(e->Canvas1(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(e->Canvas1(), grip + QPoint(toEdge, 0)); // left edge 627: still moves
    QCOMPARE(e->logoPosX, 627);
    const QStringList atEdge = positionFields(w);
    QVERIFY(platform::Val(atEdge[0]) > 99);
    QTest::mouseMove(e->Canvas1(),
                     grip + QPoint(toEdge + 1, 40)); // left edge 628: nothing moves, not even down
    QCOMPARE(positionFields(w), atEdge);
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), QPoint(627, corner.y()));
    QTest::mouseMove(e->Canvas1(), grip + QPoint(400, 60));
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), QPoint(627, corner.y()));
    QTest::mouseMove(e->Canvas1(), grip + QPoint(-14, 60)); // back inside: it moves again
    QCOMPARE(QPoint(e->logoPosX, e->logoPosY), corner + QPoint(-14, 60));
    QVERIFY(positionFields(w) != atEdge);
    QTest::mouseRelease(e->Canvas1(), Qt::LeftButton, {}, grip + QPoint(-14, 60));
}

void TestWatermarkWindow::eachDragStepAsksThePreviewForAPass() {
    SettingsWindow* w = freshSettings(photo_);
    QStringList seen;
    settings::hooks().previewVisible = [] { return true; };
    settings::hooks().updatePreview = [&] { seen << positionFields(w).join(","); };
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    seen.clear();
    const QPoint grip(e->logoPosX + 5, e->logoPosY + 5);
    drag(e->Canvas1(), grip, {grip + QPoint(4, 2), grip + QPoint(9, 7), grip + QPoint(30, 11)});
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen.last(), positionFields(w).join(","));
    QVERIFY(seen[0] != seen[2]);
}

void TestWatermarkWindow::pressOnTheEdgeStartsNoDrag() {
    SettingsWindow* w = freshSettings(photo_);
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    const QPoint corner(e->logoPosX, e->logoPosY);
    const QSize size = e->PositionwaterparkPic.size();
    for (QPoint at : {corner + QPoint(0, 5), corner + QPoint(5, 0), corner + QPoint(size.width(), 5)}) {
        drag(e->Canvas1(), at, {at + QPoint(30, 30)});
        QCOMPARE(QPoint(e->logoPosX, e->logoPosY), corner);
        QCOMPARE(positionFields(w), (QStringList{"10", "20"}));
    }
    drag(e->Canvas1(), corner + QPoint(1, 1), {corner + QPoint(2, 1)});
    QCOMPARE(e->logoPosX, corner.x() + 1);
}

// The engine stamps the picture when both kinds are on: the editor places that.
void TestWatermarkWindow::bothKindsOnShowThePicture() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodeImageWatermark()->setValue(true);
    w->VideoWaterMarkFile()->setText(redMark_);
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    // 80 x 40 at 628 / 1200.
    QCOMPARE(e->PositionwaterparkPic.size(), QSize(42, 21));
    const QColor middle = e->PositionwaterparkPic.pixelColor(21, 10);
    QVERIFY2(middle.red() > 240 && middle.green() < 15 && middle.blue() < 15, qPrintable(middle.name()));
    // Drawn where it stands on the canvas.
    const QColor drawn = e->Canvas1()->grab().toImage().pixelColor(e->logoPosX + 21, e->logoPosY + 10);
    QVERIFY2(drawn.red() > 240 && drawn.green() < 15, qPrintable(drawn.name()));
}

// With the date chosen the engine draws the picture's Exif date; so does the editor.
void TestWatermarkWindow::dateChosenShowsThePicturesDate() {
    SettingsWindow* w = freshSettings(dated_);
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    w->encodeaddWatermarkDate()->setValue(true); // the text is kept but not drawn; rebuilds the editor
    QTRY_VERIFY_WITH_TIMEOUT(!e->loading(), testwaits::kWorkMs);
    QCOMPARE(e->PositionwaterparkPic.size(), shownOn(628, textSize("2021:06:01 10:20:30", 96)));
}

void TestWatermarkWindow::missingWatermarkDrawsThePictureOnly() {
    SettingsWindow* w = freshSettings(photo_);
    w->encodeImageWatermark()->setValue(true);
    w->VideoWaterMarkFile()->setText(dir_.filePath("gone.png"));
    w->WatermarkPosLeft()->setText("10");
    WatermarkWindow* e = openWatermarkEditor(w);
    QVERIFY(e);
    QVERIFY(e->isVisible());
    QVERIFY(e->PositionwaterparkPic.isNull());
    QVERIFY2(e->watermarkProblem().contains("gone.png"), qPrintable(e->watermarkProblem()));
    // The picture is drawn: the gradient's corners differ.
    const QImage shown = e->Canvas1()->grab().toImage();
    QVERIFY(qRed(shown.pixel(620, 5)) > qRed(shown.pixel(5, 5)) + 150);
    // Presses anywhere are ignored.
    for (QPoint at : {QPoint(64, 5), QPoint(1, 1), QPoint(300, 200)})
        drag(e->Canvas1(), at, {at + QPoint(20, 20)});
    QCOMPARE(positionFields(w), (QStringList{"10", "0"}));
}

// Font size, rotation, the text and the photo effect rebuild the open editor from the settings.
void TestWatermarkWindow::settingsRebuildIt() {
    SettingsWindow* w = freshSettings(photo_);
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    const QSize own = textSize("Vantrell Watermark", 96);
    w->VideoWatermarkRotate()->setListIndex(1); // 90 degrees
    QTRY_VERIFY_WITH_TIMEOUT(!e->loading(), testwaits::kWorkMs);
    QCOMPARE(e->PositionwaterparkPic.size(), shownOn(628, own.transposed()));
    w->VideoWatermarkRotate()->setListIndex(0);
    w->WatermarkTextFontSize()->setListIndex(9); // 48
    QTRY_VERIFY_WITH_TIMEOUT(!e->loading(), testwaits::kWorkMs);
    const QSize small = shownOn(628, textSize("Vantrell Watermark", 48));
    QCOMPARE(e->PositionwaterparkPic.size(), small);
    // The typed text is the watermark shown.
    w->WatermarkTXT()->setText("V");
    QTRY_VERIFY_WITH_TIMEOUT(!e->loading(), testwaits::kWorkMs);
    QCOMPARE(e->PositionwaterparkPic.size(), shownOn(628, textSize("V", 48)));
    w->encodePhotoEffect()->setListIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(!e->loading(), testwaits::kWorkMs);
    QCOMPARE(e->PositionwaterparkPic.size(), shownOn(628, textSize("V", 48)));
}

void TestWatermarkWindow::resizedWindowKeepsTheRuleAndThePlace() {
    SettingsWindow* w = freshSettings(photo_);
    WatermarkWindow* e = openWithText(w, "10", "20");
    QVERIFY(e);
    e->resize(600, 200);
    QCOMPARE(e->size(), QSize(600, 400));
    QCOMPARE(e->Canvas1()->size(), QSize(600, 400));
    // Still 10 % and 20 % of the picture (within a canvas pixel), and scaled with it.
    QVERIFY2(std::abs(e->logoPosX - 60) <= 1 && std::abs(e->logoPosY - 80) <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(e->logoPosX).arg(e->logoPosY)));
    QCOMPARE(e->PositionwaterparkPic.size(), shownOn(600, textSize("Vantrell Watermark", 96)));
    QCOMPARE(positionFields(w), (QStringList{"10", "20"}));
}

void TestWatermarkWindow::unreadablePictureIsReported() {
    const QString broken = dir_.filePath("broken.jpg");
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    SettingsWindow* w = freshSettings(broken);
    settingstest::Messages messages;
    w->encodeTextWatermark()->setValue(true);
    click(w->ButtonSetWaterMarkPos());
    QTRY_VERIFY_WITH_TIMEOUT(!WatermarkWindow::existing() || !WatermarkWindow::existing()->isVisible(),
                             testwaits::kWorkMs);
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].startsWith("broken.jpg cannot be shown for placing the watermark: "),
             qPrintable(messages.shown[0]));
    QCOMPARE(positionFields(w), (QStringList{"0", "0"}));
}

QTEST_MAIN(TestWatermarkWindow)
#include "test_watermarkwindow.moc"
