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

} // namespace

class TestEditorsEndToEnd : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private Q_SLOTS:
    void cropsAndStampsWhereTheEditorsShowed();
};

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
