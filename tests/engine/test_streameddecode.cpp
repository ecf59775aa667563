// A picture that a first resize reduces streams from its file through the resize instead of being
// decoded whole first: the pixels must be exactly those of the decode in memory, and a file found
// damaged while it streams fails as a damaged file does (also where vips, reading with several
// threads, would swallow the decoder's error), leaving nothing in the output folder.
#include "engine/ConvertFile.h"
#include "imaging/ImageSource.h"
#include "imaging/SourceFixtures.h"
#include "imaging/ops/Stretch.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

namespace {

vips::VImage photoLike(int w, int h) {
    return fixtures::photoLike(w, h, 8.0);
}

// 16 bits with a soft alpha edge, as a scan or an export from an editor holds them.
vips::VImage deepWithAlpha(int w, int h) {
    vips::VImage rgb = (photoLike(w, h).cast(VIPS_FORMAT_USHORT) * 257 + 40).cast(VIPS_FORMAT_USHORT);
    vips::VImage alpha = (vips::VImage::xyz(w, h)[0] * (65535.0 / (w - 1))).cast(VIPS_FORMAT_USHORT);
    return rgb.bandjoin(alpha).copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
}

QString writeSource(const QString& dir, const QString& kind) {
    const QByteArray srgb = imaging::ColorSpace::sRGB().icc();
    const vips::VImage photo = fixtures::withProfile(photoLike(900, 700), srgb);
    const QString path = QDir(dir).filePath("source." + QString(kind).section(' ', 0, 0));
    const QByteArray name = path.toUtf8();
    if (kind == "png")
        photo.pngsave(name.constData());
    else if (kind == "png 16-bit alpha")
        fixtures::withProfile(deepWithAlpha(900, 700), srgb).pngsave(name.constData());
    else if (kind == "tif")
        photo.tiffsave(name.constData());
    else
        photo.jpegsave(name.constData(), vips::VImage::option()->set("Q", 92));
    return path;
}

EngineSettings fitJob(int format) {
    EngineSettings s = EngineSettings::windowDefaults();
    s.encodeFormat = format;
    s.compressionValue = 1.0;
    s.encodeResolution = 3; // scale to fit: a resize that comes first and only shrinks
    s.encodeUnit = 0;
    s.encodeScaleProportioneel = true;
    s.encoderencodeWidth = "300";
    s.encoderencodeHeight = "300";
    return s;
}

FileResult convert(const EngineSettings& s, const QString& source, const QString& outFolder,
                   const QString& ext, const QString& type) {
    FileContext c;
    c.outputFolder = outFolder;
    return convertToFile(s, c, source, ext, type);
}

vips::VImage load(const QString& path) {
    return vips::VImage::new_from_file(path.toUtf8().constData(),
                                       vips::VImage::option()->set("access", VIPS_ACCESS_RANDOM));
}

double maxAbsDiff(const vips::VImage& a, const vips::VImage& b) {
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max();
}

} // namespace

class TestStreamedDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { imaging::ensureVips(); }

    // Written as PNG, which loses nothing: the engine's output is the resize of the picture
    // decoded in memory, to the last sample.
    void samePixelsAsTheDecodeInMemory_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("PNG") << "png";
        QTest::newRow("16-bit PNG with alpha") << "png 16-bit alpha";
        QTest::newRow("TIFF") << "tif";
        QTest::newRow("JPEG") << "jpg";
    }
    void samePixelsAsTheDecodeInMemory() {
        QFETCH(QString, kind);
        QTemporaryDir dir, out;
        const QString source = writeSource(dir.path(), kind);
        const FileResult r = convert(fitJob(2), source, out.path(), ".png", "public.png");
        QVERIFY2(r.ok, qPrintable(r.reason));
        const vips::VImage written = load(r.output);
        QCOMPARE(QSize(written.width(), written.height()), QSize(300, 233));

        imaging::ImageSource src(source);
        QString err;
        const auto full = src.createImageAtIndex(0, &err);
        QVERIFY2(full, qPrintable(err));
        const auto expected = imaging::stretch(full->pixels(), 300, 233, &err);
        QVERIFY2(expected, qPrintable(err));
        QCOMPARE(written.bands(), expected->bands());
        QCOMPARE(written.format(), expected->format());
        QCOMPARE(maxAbsDiff(written, *expected), 0.0);
    }

    // The damage lies past the first rows, so the resize has already read part of the picture
    // when the decoder fails; whatever the writer, and with a step after the resize.
    void damagedWhileStreaming_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("rotate");
        QTest::newRow("to JPEG") << 1 << ".jpg"
                                 << "public.jpeg" << 0;
        QTest::newRow("to PNG") << 2 << ".png"
                                << "public.png" << 0;
        QTest::newRow("to TIFF") << 3 << ".tiff"
                                 << "public.tiff" << 0;
        QTest::newRow("to BMP") << 5 << ".bmp"
                                << "com.microsoft.bmp" << 0;
        QTest::newRow("to JPEG, turned after the resize") << 1 << ".jpg"
                                                          << "public.jpeg" << 1;
    }
    void damagedWhileStreaming() {
        QFETCH(int, format);
        QFETCH(QString, ext);
        QFETCH(QString, type);
        QFETCH(int, rotate);
        QTemporaryDir dir, out;
        const QString source = writeSource(dir.path(), "png");
        QByteArray bytes = fixtures::readBytes(source);
        const qsizetype at = bytes.size() * 3 / 5; // inside the image data, whose checksum then fails
        for (qsizetype i = at; i < at + 16; ++i)
            bytes[i] = char(bytes[i] ^ 0x5A);
        QVERIFY(fixtures::writeBytes(source, bytes));

        EngineSettings s = fitJob(format);
        s.encodeRotate = rotate;
        const FileResult r = convert(s, source, out.path(), ext, type);
        QVERIFY(!r.ok);
        QVERIFY2(r.reason.contains("Cannot decode \"source.png\""), qPrintable(r.reason));
        QVERIFY2(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 qPrintable(QDir(out.path())
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                                .join(", ")));
        QCOMPARE(fixtures::readBytes(source), bytes); // the source is left as it was
    }

    // A camera's JPEG cut off half way through its picture data, with padding between its
    // segments that keeps the quick look at its structure from seeing the cut: the decoder meets
    // the end, whether it decodes the picture whole, reduced into a resize or streamed into a
    // writer, and the file is told as cut off, in the words for every cut file.
    void cutOffCameraJpeg_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("resize"); // 0 none, 3 scale to fit
        QTest::addColumn<int>("orientation");
        const struct {
            const char* name;
            int format;
            const char* ext;
            const char* type;
        } writers[] = {{"JPEG", 1, ".jpg", "public.jpeg"},
                       {"PNG", 2, ".png", "public.png"},
                       {"TIFF", 3, ".tiff", "public.tiff"},
                       {"BMP", 5, ".bmp", "com.microsoft.bmp"}};
        for (const auto& w : writers)
            for (int resize : {0, 3})
                for (int orientation : {1, 6})
                    QTest::addRow("to %s, %s, Orientation %d", w.name, resize ? "scaled to fit" : "full size",
                                  orientation)
                        << w.format << w.ext << w.type << resize << orientation;
    }
    void cutOffCameraJpeg() {
        QFETCH(int, format);
        QFETCH(QString, ext);
        QFETCH(QString, type);
        QFETCH(int, resize);
        QFETCH(int, orientation);
        QTemporaryDir dir, out;
        const QString source = dir.filePath("IMG_0815.JPG");
        QVERIFY(fixtures::cameraJpeg(source, 900, 700, orientation));
        const QByteArray cut = fixtures::cutInItsPictureData(fixtures::readBytes(source), true);
        QVERIFY(!cut.isEmpty() && fixtures::writeBytes(source, cut));

        EngineSettings s = fitJob(format);
        s.encodeResolution = resize;
        const FileResult r = convert(s, source, out.path(), ext, type);
        QVERIFY(!r.ok);
        QCOMPARE(r.reason, QString("\"IMG_0815.JPG\" is cut off: the file ends before its image data."));
        QVERIFY2(QDir(out.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 qPrintable(QDir(out.path())
                                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                                .join(", ")));
        QCOMPARE(fixtures::readBytes(source), cut);
    }
};

QTEST_GUILESS_MAIN(TestStreamedDecode)
#include "test_streameddecode.moc"
