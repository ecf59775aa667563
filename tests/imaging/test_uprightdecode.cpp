// The windows and the engine get the picture upright, also when the decoder reduces it.
#include "imaging/ImageSource.h"
#include "imaging/SourceFixtures.h"
#include "imaging/UprightDecode.h"

#include <QTemporaryDir>
#include <QtTest>

using vips::VImage;

namespace {

// Stored w x h with a red left edge, tagged with the orientation: shown turned, red on top for 6.
QString sideways(const QString& path, int w, int h, int orientation) {
    VImage im = fixtures::gradient(w, h).copy_memory();
    im.draw_rect({255, 0, 0}, 0, 0, w / 10, h, VImage::option()->set("fill", true));
    im.jpegsave(path.toUtf8().constData(), VImage::option()->set("Q", 95));
    fixtures::run("exiv2", {"-M", QStringLiteral("set Exif.Image.Orientation %1").arg(orientation), path});
    return path;
}

bool red(const std::vector<double>& px) {
    return px[0] > 200 && px[1] < 80 && px[2] < 80;
}

} // namespace

class TestUprightDecode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { imaging::ensureVips(); }

    void uprightAtFullAndReducedSize_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<QPoint>("redAt"); // a point on the red edge as shown
        QTest::newRow("6, full size") << 6 << QSize() << QSize(600, 800) << QPoint(300, 5);
        QTest::newRow("6, reduced by 4") << 6 << QSize(150, 200) << QSize(150, 200) << QPoint(75, 2);
        QTest::newRow("8, reduced by 2") << 8 << QSize(300, 300) << QSize(300, 400) << QPoint(150, 397);
        QTest::newRow("3, reduced by 2") << 3 << QSize(400, 300) << QSize(400, 300) << QPoint(397, 150);
        QTest::newRow("1, reduced by 8") << 1 << QSize(100, 75) << QSize(100, 75) << QPoint(2, 37);
    }
    void uprightAtFullAndReducedSize() {
        QFETCH(int, orientation);
        QFETCH(QSize, atLeast);
        QFETCH(QSize, decoded);
        QFETCH(QPoint, redAt);
        QTemporaryDir dir;
        const QString path = sideways(dir.filePath("p.jpg"), 800, 600, orientation);
        QString error;
        const auto pic = imaging::loadUpright(path, atLeast, &error);
        QVERIFY2(pic, qPrintable(error));
        QCOMPARE(pic->orientation, orientation);
        QCOMPARE(QSize(pic->image.width(), pic->image.height()), decoded);
        QVERIFY(red(pic->image.pixels().getpoint(redAt.x(), redAt.y())));
        // The size in the file, upright, whatever the decoder reduced.
        const QSize upright = imaging::orientationSwapsSides(orientation) ? QSize(600, 800) : QSize(800, 600);
        QCOMPARE(pic->size, upright);
        QCOMPARE(imaging::sourcePixelSize(pic->image), upright);
        QCOMPARE(imaging::uprightPixelSize(pic->properties), upright);
    }

    void screenImageIsSRGB() {
        // A pixel in a gamma-1.8 profile shows brighter mid-tones than the same numbers in sRGB.
        const VImage grey = (VImage::black(4, 4, VImage::option()->set("bands", 3)) + 100)
                                .cast(VIPS_FORMAT_UCHAR)
                                .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        const QImage asIs = imaging::screenImage(imaging::Image(grey, {}));
        const QImage converted =
            imaging::screenImage(imaging::Image(grey, imaging::ColorSpace::genericRGB()));
        QCOMPARE(qRed(asIs.pixel(1, 1)), 100);
        QVERIFY2(qRed(converted.pixel(1, 1)) > 110, qPrintable(QString::number(qRed(converted.pixel(1, 1)))));
    }
};

QTEST_GUILESS_MAIN(TestUprightDecode)
#include "test_uprightdecode.moc"
