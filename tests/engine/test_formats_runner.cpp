// A folder as photographers hand it over: a camera DNG taken with the camera turned, an icon and
// a TIFF stored in planes of tiles, converted to JPEG by the headless runner.
#include "imaging/RawFixtures.h"
#include "imaging/SourceFixtures.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vips/vips8>

namespace {

QString runnerPath() {
    return qEnvironmentVariable("VANTRELL_BINARY_DIR") + "/bench/vantrell-run";
}

} // namespace

class TestFormatsRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(runnerPath()), qPrintable(runnerPath()));
        imaging::ensureVips();
    }

    void rawIconAndPlanarTiffToJpeg() {
        QTemporaryDir src, out;
        // Turned a quarter clockwise in the hand: stored lying, Orientation 6.
        fixtures::CfaDng spec;
        spec.orientation = 6;
        spec.preview = QSize(16, 12);
        const QString dng = src.filePath("IMG_0042.dng");
        QVERIFY(spec.write(dng));
        QVERIFY(!fixtures::run("exiv2", {"-M", "set Exif.Photo.DateTimeOriginal 2023:07:14 09:30:00", "-M",
                                         "set Exif.Photo.FNumber 28/10", dng})
                     .isNull());
        const QString small = src.filePath("small.png"), large = src.filePath("large.png");
        vips::VImage::black(16, 16, vips::VImage::option()->set("bands", 3))
            .pngsave(small.toUtf8().constData());
        fixtures::gradient(48, 48).pngsave(large.toUtf8().constData());
        QVERIFY(!fixtures::run("convert", {small, large, src.filePath("app.ico")}).isNull());
        QVERIFY(QFile::remove(small) && QFile::remove(large));
        const QString contiguous = out.filePath("scan-contig.tif");
        fixtures::gradient(40, 30).tiffsave(contiguous.toUtf8().constData());
        QVERIFY(!fixtures::run("tiffcp", {"-p", "separate", "-t", "-w", "16", "-l", "16", contiguous,
                                          src.filePath("scan.tif")})
                     .isNull());

        QProcess p;
        p.start(runnerPath(), {"--set", "encodeFormat=1", "--set", "copyEXIF=1", "--out",
                               out.filePath("jpeg"), src.path()});
        QVERIFY(p.waitForFinished(120000));
        const QString report = QString::fromUtf8(p.readAllStandardOutput());
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(report.contains("converted 3, failed 0"), qPrintable(report + p.readAllStandardError()));

        // The DNG: its Exif copied (read back by exiv2 itself), the picture upright.
        const QString photo = out.filePath("jpeg/IMG_0042.jpg");
        const QString tags = QString::fromUtf8(fixtures::run("exiv2", {"-pa", photo}));
        QVERIFY2(tags.contains("2023:07:14 09:30:00") && tags.contains("F2.8"), qPrintable(tags));
        QVERIFY2(QRegularExpression("Exif.Image.Make +Ascii +\\d+ +Vantrell").match(tags).hasMatch(),
                 qPrintable(tags));
        vips::VImage shown = vips::VImage::new_from_file(photo.toUtf8().constData()).autorot();
        QCOMPARE(QSize(shown.width(), shown.height()), QSize(spec.height, spec.width));
        // Upright, the stored bottom-left patch is at the top left, the top-left one at the top right.
        const int w = shown.width(), h = shown.height();
        const std::pair<QPoint, int> where[] = {{{w / 4, h / 4}, 2},
                                                {{3 * w / 4, h / 4}, 0},
                                                {{w / 4, 3 * h / 4}, 3},
                                                {{3 * w / 4, 3 * h / 4}, 1}};
        for (const auto& [pt, patch] : where) {
            const auto got = fixtures::rgbAt(shown, pt.x(), pt.y());
            const auto want = fixtures::CfaDng::expected8(spec.patches[patch]);
            QVERIFY2(fixtures::near(got, want, 8),
                     qPrintable(QStringLiteral("at %1,%2: %3, expected %4")
                                    .arg(pt.x())
                                    .arg(pt.y())
                                    .arg(fixtures::rgbText(got), fixtures::rgbText(want))));
        }

        // The icon: its larger image. The planar TIFF: its picture.
        vips::VImage icon = vips::VImage::new_from_file(out.filePath("jpeg/app.jpg").toUtf8().constData());
        QCOMPARE(QSize(icon.width(), icon.height()), QSize(48, 48));
        QVERIFY(icon.max() > 200); // the gradient, not the black small image
        vips::VImage scan = vips::VImage::new_from_file(out.filePath("jpeg/scan.jpg").toUtf8().constData());
        vips::VImage original = vips::VImage::new_from_file(contiguous.toUtf8().constData());
        QCOMPARE(QSize(scan.width(), scan.height()), QSize(40, 30));
        QVERIFY((scan.cast(VIPS_FORMAT_INT) - original.cast(VIPS_FORMAT_INT)).abs().avg() < 3);
    }
};

QTEST_GUILESS_MAIN(TestFormatsRunner)
#include "test_formats_runner.moc"
