// A JPEG reduced while it is decoded, ahead of a resize that shrinks it: the output keeps the exact
// target size and nearly the pixels of the full-size path; what may not be reduced is not.
#include "engine/ConvertFile.h"
#include "imaging/ImageSource.h"
#include "imaging/SourceFixtures.h"
#include "imaging/ops/RenderRGB.h"
#include "imaging/ops/Stretch.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

namespace {

using fixtures::photoLike;

// As the bench makes them: JPEG with vips' own sRGB profile, which is not byte for byte ours.
QString photoJpeg(const QString& path, int w, int h) {
    photoLike(w, h).jpegsave(path.toUtf8().constData(),
                             vips::VImage::option()->set("Q", 92)->set("profile", "srgb"));
    return path;
}

// The mean runs over all pixels and bands, and abs() comes first so that errors of opposite sign
// cannot cancel. vips pads the smaller of two unequal pictures with zeros instead of failing, so
// sizes have to be checked separately.
double meanAbsDiff(const vips::VImage& a, const vips::VImage& b) {
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().avg();
}

// Width and height as vipsheader reads them from the file.
QSize headerSize(const QString& path) {
    // Asking a separate program keeps the check independent of the engine's own reader. Output
    // that is not a number turns into 0 and fails the comparison with the expected size.
    const QByteArray w = fixtures::run("vipsheader", {"-f", "width", path}).trimmed();
    const QByteArray h = fixtures::run("vipsheader", {"-f", "height", path}).trimmed();
    return QSize(w.toInt(), h.toInt());
}

// vips reads the pixels only when they are needed, so the folder holding the file must outlive the
// returned image.
vips::VImage load(const QString& path) {
    return vips::VImage::new_from_file(path.toUtf8().constData(),
                                       vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM));
}

// Width and height stay text, as in the settings, and are read in the given unit: "12" with unit 1
// is 12 percent.
EngineSettings resizeJob(int mode, int unit, bool proportional, const QString& w, const QString& h) {
    EngineSettings s = EngineSettings::windowDefaults();
    s.encodeFormat = 1;
    s.compressionValue = 1.0; // keeps the encoder's own error out of the comparison
    s.copyEXIF = true;
    s.encodeResolution = mode;
    s.encodeUnit = unit;
    s.encodeScaleProportioneel = proportional;
    s.encoderencodeWidth = w;
    s.encoderencodeHeight = h;
    return s;
}

QString convert(const EngineSettings& s, const QString& source, const QString& outFolder) {
    FileContext c;
    c.outputFolder = outFolder;
    const FileResult r = convertToFile(s, c, source, ".jpg", "public.jpeg");
    // The reason is logged here because callers get only an empty path, which they must test
    // before loading the result.
    if (!r.ok) qWarning() << "conversion failed:" << r.reason;
    return r.ok ? r.output : QString();
}

} // namespace

class TestReducedLoad : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { imaging::ensureVips(); }

    void reducedDecode_data() {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("decoded");
        // The decode takes the largest of the factors 2, 4 and 8 that leaves both sides at least
        // as large as asked. Here 800 / 320 = 2.5 allows 2, while 4 would leave only 200.
        QTest::newRow("by 2") << QSize(800, 600) << QSize(320, 240) << QSize(400, 300);
        // 1003 / 4 = 250.75 and 757 / 4 = 189.25 are both rounded down, and 250 still just meets
        // the request.
        QTest::newRow("by 4, odd sides") << QSize(1003, 757) << QSize(250, 187) << QSize(250, 189);
        // The sides would allow 16 and 12, but 8 is the strongest reduction used.
        QTest::newRow("by 8") << QSize(1600, 1200) << QSize(100, 100) << QSize(200, 150);
        // The width alone would allow 8, but 400 / 150 = 2.67 limits both sides to 2.
        QTest::newRow("one side holds it back") << QSize(1600, 400) << QSize(100, 150) << QSize(800, 200);
        // Half of 800 is 400, one pixel short of the 401 asked for, so nothing is reduced.
        QTest::newRow("less than half: full size") << QSize(800, 600) << QSize(401, 300) << QSize(800, 600);
        QTest::newRow("larger target: full size") << QSize(800, 600) << QSize(1600, 1200) << QSize(800, 600);
    }
    void reducedDecode() {
        QFETCH(QSize, file);
        QFETCH(QSize, atLeast);
        QFETCH(QSize, decoded);
        QTemporaryDir dir;
        const QString path = photoJpeg(dir.filePath("p.jpg"), file.width(), file.height());
        imaging::ImageSource src(path);
        QString err;
        const auto reduced = src.createReducedImageAtIndex(0, atLeast.width(), atLeast.height(), &err);
        QVERIFY2(reduced, qPrintable(err));
        QCOMPARE(QSize(reduced->width(), reduced->height()), decoded);
        // The reduced picture remembers the size of its file, which later steps need to work out a
        // target such as a percentage.
        QCOMPARE(imaging::sourcePixelSize(*reduced), file);
        QVERIFY(!reduced->colorSpace().isEmpty()); // the file's profile comes along

        // Both ways to the same size differ by less than an area average's rounding would.
        const auto full = src.createImageAtIndex(0, &err);
        QVERIFY(full);
        // Pixels can only be compared at one common size, so both pictures are brought to the
        // requested one first.
        const auto a = imaging::stretch(reduced->pixels(), atLeast.width(), atLeast.height());
        const auto b = imaging::stretch(full->pixels(), atLeast.width(), atLeast.height());
        QVERIFY(a && b);
        QVERIFY2(meanAbsDiff(*a, *b) < 1.5, qPrintable(QString::number(meanAbsDiff(*a, *b))));
    }

    void notReduced_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("PNG") << "png";
        QTest::newRow("CMYK JPEG") << "cmyk";
        QTest::newRow("later page of a TIFF") << "tiff";
    }
    void notReduced() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const vips::VImage im = photoLike(400, 300);
        QString path;
        int index = 0;
        if (kind == "png") {
            path = dir.filePath("p.png");
            im.pngsave(path.toUtf8().constData());
        } else if (kind == "cmyk") {
            path = dir.filePath("c.jpg");
            im.icc_transform("cmyk", vips::VImage::option()->set("input_profile", "srgb"))
                .cast(VIPS_FORMAT_UCHAR)
                .jpegsave(path.toUtf8().constData());
        } else {
            path = dir.filePath("t.tif");
            const QString one = dir.filePath("a.jpg"), two = dir.filePath("b.jpg");
            im.jpegsave(one.toUtf8().constData());
            im.jpegsave(two.toUtf8().constData());
            // The pages are JPEG-compressed on purpose: JPEG data inside a TIFF does not earn a
            // reduced decode.
            QVERIFY(!fixtures::run("convert", {one, two, "-compress", "jpeg", path}).isNull());
            index = 1;
        }
        imaging::ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        // 400 / 50 = 8 and 300 / 50 = 6 would allow a reduction by 4, so the full size that comes
        // back is due to the kind of file and not to the request.
        const auto img = src.createReducedImageAtIndex(index, 50, 50);
        QVERIFY(img);
        QCOMPARE(QSize(img->width(), img->height()), QSize(400, 300));
        QCOMPARE(imaging::sourcePixelSize(*img), QSize(400, 300));
    }

    void sizeChangedForgetsSource() {
        QTemporaryDir dir;
        imaging::ImageSource src(photoJpeg(dir.filePath("p.jpg"), 800, 600));
        const auto reduced = src.createReducedImageAtIndex(0, 200, 150);
        QVERIFY(reduced && reduced->width() == 200);
        // A picture of another size made from it stands for itself.
        const auto cut = imaging::stretch(reduced->pixels(), 150, 200);
        QVERIFY(cut);
        // withPixels must not carry the 800 x 600 along: a target computed from it would follow a
        // picture that no longer exists.
        QCOMPARE(imaging::sourcePixelSize(reduced->withPixels(*cut)), QSize(150, 200));
    }

    // A second encoding of sRGB needs no conversion; a profile that renders differently does.
    void equivalentProfileSkipsTransform_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("unchanged");
        QTest::newRow("vips' sRGB into ours") << "vips-srgb" << true;
        QTest::newRow("generic RGB into sRGB") << "generic" << false;
    }
    void equivalentProfileSkipsTransform() {
        QFETCH(QString, profile);
        QFETCH(bool, unchanged);
        QTemporaryDir dir;
        QByteArray icc;
        if (profile == "vips-srgb") {
            const QString p = photoJpeg(dir.filePath("p.jpg"), 64, 48);
            size_t n = 0;
            const vips::VImage tagged = load(p);
            const void* data = tagged.get_blob(VIPS_META_ICC_NAME, &n);
            // The blob belongs to the tagged image, which ends with this block, so the bytes are
            // copied out.
            icc = QByteArray(static_cast<const char*>(data), qsizetype(n));
            // Guards the premise: with identical bytes a plain comparison would skip the
            // conversion and the row would prove nothing about equivalent profiles.
            QVERIFY(icc != imaging::ColorSpace::sRGB().icc());
        } else {
            icc = imaging::ColorSpace::genericRGB().icc();
        }
        const vips::VImage px = photoLike(64, 48);
        const auto out = imaging::renderToRGB(imaging::Image(px, imaging::ColorSpace::fromIcc(icc)),
                                              imaging::ColorSpace::sRGB());
        QVERIFY(out);
        // The result carries the requested profile itself, even when the pixels were left as they
        // were.
        QCOMPARE(out->colorSpace().icc(), imaging::ColorSpace::sRGB().icc());
        // The samples are whole numbers, so a mean of exactly 0 means that every one of them is
        // equal.
        QCOMPARE(meanAbsDiff(out->pixels(), px) == 0.0, unchanged);
    }

    // The engine's resize from a reduced decode: the target still follows the file's own size,
    // exactly, and the pixels match those of the same picture taken at full size (a PNG).
    void engineResize_data() {
        QTest::addColumn<QSize>("file");
        QTest::addColumn<int>("mode"); // 1 resize, 3 scale to fit
        QTest::addColumn<int>("unit"); // 0 pixels, 1 percent
        QTest::addColumn<bool>("proportional");
        QTest::addColumn<QString>("w");
        QTest::addColumn<QString>("h");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("removeTransparency"); // the one step that may come before
        QTest::newRow("fit, landscape") << QSize(1000, 750) << 3 << 0 << true << "400"
                                        << "300" << QSize(400, 300) << false;
        // The width leads: 751 * 250 / 1001 = 187.6, cut to 187.
        QTest::newRow("fit, odd sides") << QSize(1001, 751) << 3 << 0 << true << "250"
                                        << "250" << QSize(250, 187) << false;
        // Portrait, so the height leads and the 300 is ignored: 600 * 140 / 900 = 93.3, cut to 93.
        QTest::newRow("fit, portrait") << QSize(600, 900) << 3 << 0 << true << "300"
                                       << "140" << QSize(93, 140) << false;
        // 12% of 1001 is 120.1 and 50% of 751 is 375.5, giving 120 x 375. Percentages of an
        // already halved picture would give half of that.
        QTest::newRow("percent") << QSize(1001, 751) << 1 << 1 << false << "12"
                                 << "50" << QSize(120, 375) << false;
        QTest::newRow("percent, kept ratio, transparency removed first")
            << QSize(1001, 751) << 1 << 1 << true << "30"
            << "0" << QSize(300, 225) << true;
        // 800 / 150 would allow a reduction by 4, but 600 / 290 = 2.07 holds it to 2; the rest of
        // the uneven stretch is left to the resize.
        QTest::newRow("stretch, both sides") << QSize(800, 600) << 1 << 0 << false << "150"
                                             << "290" << QSize(150, 290) << false;
        QTest::newRow("enlarge") << QSize(300, 200) << 1 << 0 << false << "450"
                                 << "300" << QSize(450, 300) << false;
    }
    void engineResize() {
        QFETCH(QSize, file);
        QFETCH(int, mode);
        QFETCH(int, unit);
        QFETCH(bool, proportional);
        QFETCH(QString, w);
        QFETCH(QString, h);
        QFETCH(QSize, expected);
        QFETCH(bool, removeTransparency);
        // Both sources are named photo and both results are .jpg, so each gets a folder of its
        // own.
        QTemporaryDir dir, outJpeg, outPng;
        const QString jpeg = photoJpeg(dir.filePath("photo.jpg"), file.width(), file.height());
        // The same decoded pixels and profile as a PNG: a file that is always decoded in full.
        const QString png = dir.filePath("photo.png");
        load(jpeg).pngsave(png.toUtf8().constData());

        EngineSettings s = resizeJob(mode, unit, proportional, w, h);
        s.encodeRemoveTransparency = removeTransparency;
        const QString a = convert(s, jpeg, outJpeg.path());
        const QString b = convert(s, png, outPng.path());
        QVERIFY(!a.isEmpty() && !b.isEmpty());
        QCOMPARE(headerSize(a), expected);
        QCOMPARE(headerSize(b), expected);
        const double mad = meanAbsDiff(load(a), load(b));
        QVERIFY2(mad < 1.5, qPrintable(QString::number(mad)));
    }

    // A damaged JPEG still fails with a message on the reduced path, and writes nothing.
    void damagedReducedJpeg() {
        QTemporaryDir dir, out;
        const QString path = photoJpeg(dir.filePath("broken.jpg"), 800, 600);
        QByteArray bytes = fixtures::readBytes(path);
        // The first half keeps the header, so the file still looks like an 800 x 600 JPEG and
        // fails only once the pixel data runs out.
        bytes.truncate(bytes.size() / 2);
        QVERIFY(fixtures::writeBytes(path, bytes));
        FileContext c;
        c.outputFolder = out.path();
        // Calls the engine directly because convert() would drop the reason. 800 / 200 and 600 /
        // 150 are both 4, so the job qualifies for a reduced decode.
        const FileResult r =
            convertToFile(resizeJob(3, 0, true, "200", "150"), c, path, ".jpg", "public.jpeg");
        QVERIFY(!r.ok);
        QVERIFY(!r.reason.isEmpty());
        QVERIFY(!QFileInfo::exists(r.output));
    }
};

QTEST_GUILESS_MAIN(TestReducedLoad)
#include "test_reducedload.moc"
