// One file's way through the normal path: the colour-space rule and the metadata written.
#include "engine/ConvertFile.h"
#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"
#include "imaging/SourceFixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;
namespace Key = imaging::Key;

namespace {

// Hands out a fresh copy of the window's settings each time, so what one test switches on can't
// reach the next. encodeFormat is 1 here; some tests that write another type set it again.
EngineSettings defaults() {
    EngineSettings s = EngineSettings::windowDefaults();
    s.encodeFormat = 1;
    return s;
}

// The date is fixed at 2014-03-05 15:04:05 because the metadata tests search the output for
// exactly that text. It should only show up there when encodereChangeDate is on and the tags are
// kept.
FileContext context(const QString& out) {
    FileContext c;
    c.outputFolder = out;
    c.dateValue = QDateTime(QDate(2014, 3, 5), QTime(15, 4, 5));
    return c;
}

// Returns the path of the written file, or an empty string on failure after logging the reason.
// ext and type are passed on as given and not worked out from s.encodeFormat, so a test that
// writes anything but JPEG must pass both, and they have to agree.
QString convert(const EngineSettings& s, const FileContext& c, const QString& src,
                const QString& ext = ".jpg", const QString& type = "public.jpeg") {
    const FileResult r = convertToFile(s, c, src, ext, type);
    if (!r.ok) qWarning() << "conversion failed:" << r.reason;
    return r.ok ? r.output : QString();
}

// Lists the tags with exiv2 and not with the project's own reader, so a mistake shared by our
// reading and writing can't hide itself.
QString tags(const QString& path) {
    return QString::fromUtf8(fixtures::run("exiv2", {"-pa", path}));
}

} // namespace

// Each conversion test builds its settings, converts into a temporary folder of its own and reads
// the result back, by exiv2, ImageMagick, vips or the raw bytes. Only dir_ and tagged_ outlive a
// single test.
class TestConvertFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Source shared by several tests, made once. They write their outputs to other folders, so it
    // has to stay as initTestCase left it.
    QString tagged_;

private Q_SLOTS:
    // QtTest runs this before the tests, and a failed check here keeps them all from running, so
    // none works on a missing source.
    void initTestCase() {
        tagged_ = dir_.filePath("tagged.jpg");
        QVERIFY(fixtures::taggedJpeg(tagged_));
    }

    // Exif puts colons between the parts of the date as well as of the time. No file is written,
    // so the context gets an empty folder.
    void exifDateText() {
        QCOMPARE(engine::exifDateText(context({}).dateValue), QString("2014:03:05 15:04:05"));
    }

    // The colour rule, read back with ImageMagick: the profile the output carries ("-" none).
    void colourRule_data() {
        QTest::addColumn<QString>("source"); // srgb, untagged, other, grey, cmyk
        QTest::addColumn<bool>("rotate");    // a picture step redraws the image
        // The start of the profile's description, or "-" when the output must carry no profile at
        // all.
        QTest::addColumn<QString>("expected");
        QTest::newRow("tagged sRGB") << "srgb" << false << "sRGB";
        QTest::newRow("tagged sRGB, turned") << "srgb" << true << "sRGB";
        QTest::newRow("untagged RGB stays untagged") << "untagged" << false << "-";
        QTest::newRow("untagged RGB, turned") << "untagged" << true << "-";
        QTest::newRow("another profile is kept") << "other" << false << "Generic RGB";
        // A turn needs no other colour model: untagged grey and CMYK stay as they came.
        QTest::newRow("grey, no step") << "grey" << false << "-";
        QTest::newRow("grey, turned") << "grey" << true << "-";
        QTest::newRow("CMYK, no step") << "cmyk" << false << "-";
        QTest::newRow("CMYK, turned") << "cmyk" << true << "-";
    }
    // Builds the source named by the row, converts it to JPEG with or without a turn, and compares
    // the profile description found in the output.
    void colourRule() {
        QFETCH(QString, source);
        QFETCH(bool, rotate);
        QFETCH(QString, expected);
        QTemporaryDir out;
        const QString src = out.filePath("src.jpg");
        vips::VImage im = fixtures::gradient(31, 17);
        if (source == "srgb") im = fixtures::withProfile(im, imaging::ColorSpace::sRGB().icc());
        // A profile whose name begins with neither "sRGB" nor "RGB" keeps what the chain gave it.
        if (source == "other") im = fixtures::withProfile(im, imaging::ColorSpace::genericRGB().icc());
        // The third argument is the number of bands: 1 for grey here, 4 for CMYK below.
        if (source == "grey") im = fixtures::gradient(31, 17, 1);
        // Four bands could also be colour with alpha; the interpretation tells the JPEG saver that
        // they are inks.
        if (source == "cmyk")
            im = fixtures::gradient(31, 17, 4).copy(
                vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
        im.jpegsave(src.toUtf8().constData());
        EngineSettings s = defaults();
        // 1 is a quarter turn, 0 leaves the picture as it is.
        s.encodeRotate = rotate ? 1 : 0;
        const QString o = convert(s, context(out.path()), src);
        QVERIFY(!o.isEmpty());
        // identify prints nothing useful for a file with no profile, so empty text becomes "-",
        // the table's mark for none.
        QString got =
            QString::fromUtf8(fixtures::run("identify", {"-format", "%[icc:description]", o})).trimmed();
        if (got.isEmpty()) got = "-";
        // A named profile is matched by its beginning, since descriptions may go on after "sRGB".
        // The "-" is matched whole, so a file that does carry a profile can't pass for an untagged
        // one.
        QVERIFY2(expected == "-" ? got == "-" : got.startsWith(expected), qPrintable(got));
    }

    // Three changes at once on copied metadata: the new date goes into all three date tags, GPS
    // goes, and the DPI becomes 150. The IPTC city shows that tags nobody asked to change come
    // through.
    void metadataCopiedWithChanges() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodereChangeDate = true;
        s.encoderencoderemoveGPS = true;
        s.encodedpi = 1;
        s.encodeNewDPI = "150";
        const QString o = convert(s, context(out.path()), tagged_);
        const QString t = tags(o);
        // The 20 is the tag's length: 19 characters of date and time and the closing zero byte.
        QVERIFY2(t.contains(
                     QRegularExpression("Exif.Photo.DateTimeOriginal\\s+Ascii\\s+20\\s+2014:03:05 15:04:05")),
                 qPrintable(t));
        QVERIFY(t.contains(
            QRegularExpression("Exif.Photo.DateTimeDigitized\\s+Ascii\\s+20\\s+2014:03:05 15:04:05")));
        QVERIFY(t.contains(QRegularExpression("Exif.Image.DateTime\\s+Ascii\\s+20\\s+2014:03:05 15:04:05")));
        // Searches the whole listing, so a leftover pointer to the GPS group fails the test just
        // as a coordinate would.
        QVERIFY(!t.contains("GPS"));
        QVERIFY(t.contains("Iptc.Application2.City"));
        imaging::ImageSource back(o);
        QCOMPARE(back.propertiesAtIndex(0)->lookup(Key::DPIWidth).toDouble(), 150.0);
    }

    // Both settings are on and removal must win: writing the new date may not bring the Exif.Photo
    // group back.
    void exifRemovalTakesTheNewDateAlong() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodereChangeDate = true;
        s.encodeencoderemoveEXIF = true;
        const QString o = convert(s, context(out.path()), tagged_);
        QVERIFY(!tags(o).contains("Exif.Photo"));
    }

    // A new date is asked for as well, to show that it creates no tags of its own once copying is
    // off.
    void copyOffWritesNoTagsNorDate() { // the DPI is written anyway: see newDpiWithoutCopying
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.copyEXIF = false;
        s.encodereChangeDate = true;
        s.encodedpi = 1;
        s.encodeNewDPI = "300";
        const QString o = convert(s, context(out.path()), tagged_);
        const QString t = tags(o);
        QVERIFY2(!t.contains("Exif.") && !t.contains("Iptc."), qPrintable(t));
    }

    void newDpiInPng() {
        QTemporaryDir out;
        const QString src = out.filePath("s.png");
        // vips counts resolution in pixels per millimetre, hence the division by 25.4: 72 DPI is
        // about 2.83.
        fixtures::gradient(31, 17).pngsave(
            src.toUtf8().constData(), vips::VImage::option()->set("xres", 72 / 25.4)->set("yres", 72 / 25.4));
        EngineSettings s = defaults();
        s.encodedpi = 1;
        s.encodeNewDPI = "300";
        const QString o = convert(s, context(out.path()), src, ".png", "public.png");
        imaging::ImageSource back(o);
        auto p = back.propertiesAtIndex(0);
        // PNG stores whole pixels per metre: 300 / 0.0254 = 11811.02 is kept as 11811, which reads
        // back as 299.9994 DPI. That is why the values are rounded before comparing.
        QCOMPARE(qRound(p->lookup(Key::DPIWidth).toDouble()), 300);
        QCOMPARE(qRound(p->child(Key::PNGDictionary)->lookup(Key::PNGXPixelsPerMeter).toDouble()), 11811);
    }

    void qualityReachesOnlyLossyFormats_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("lossy");
        QTest::newRow(".jpg") << ".jpg"
                              << "public.jpeg" << true;
        QTest::newRow(".jpeg") << ".jpeg"
                               << "public.jpeg" << true;
        QTest::newRow(".jp2") << ".jp2"
                              << "public.jpeg-2000" << true;
        QTest::newRow(".png") << ".png"
                              << "public.png" << false;
        QTest::newRow(".tiff") << ".tiff"
                               << "public.tiff" << false;
        QTest::newRow(".psd") << ".psd"
                              << "com.adobe.photoshop-image" << false;
    }
    // Converts one picture at quality 0.1 and at 0.95. A lossy format must give a smaller file for
    // the lower value; for the others the setting may change nothing.
    void qualityReachesOnlyLossyFormats() {
        QFETCH(QString, ext);
        QFETCH(QString, type);
        QFETCH(bool, lossy);
        QTemporaryDir out;
        // The noise gives the encoder fine detail for the quality to act on. It is drawn once and
        // saved, so both conversions start from the same pixels.
        const QString noisy = out.filePath("n.png");
        (fixtures::gradient(64, 48).cast(VIPS_FORMAT_FLOAT) + vips::VImage::gaussnoise(64, 48) * 20)
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(noisy.toUtf8().constData());
        EngineSettings s = defaults();
        s.EncodeOverwriteFiles = true;
        s.compressionValue = 0.1;
        // The bytes are read before the second conversion, which may overwrite this file.
        const QByteArray low = fixtures::readBytes(convert(s, context(out.path()), noisy, ext, type));
        s.compressionValue = 0.95;
        const QByteArray high = fixtures::readBytes(convert(s, context(out.path()), noisy, ext, type));
        QVERIFY(!low.isEmpty() && !high.isEmpty());
        QCOMPARE(low.size() < high.size(), lossy);
        // The size check alone would let a lossless output differ while being as large or smaller,
        // so the bytes are compared too.
        if (!lossy) QCOMPARE(low, high);
    }

    void severalImagesGiveTheFirst() {
        QTemporaryDir out;
        const QString src = out.filePath("pages.tiff");
        vips::VImage a = fixtures::gradient(20, 10);
        // Two 20 x 10 pictures stacked into one of 20 x 20; the page height of 10 set below makes
        // the TIFF saver split it into two pages.
        vips::VImage pages = a.join(a.invert(), VIPS_DIRECTION_VERTICAL).copy();
        pages.set("page-height", 10);
        pages.tiffsave(src.toUtf8().constData());
        EngineSettings s = defaults();
        s.encodeFormat = 2;
        const QString o = convert(s, context(out.path()), src, ".png", "public.png");
        vips::VImage back = vips::VImage::new_from_file(o.toUtf8().constData());
        // 20 would mean that both pages were written as one tall picture. The pixel below tells
        // the first page from the second, its inverse.
        QCOMPARE(back.height(), 10);
        QCOMPARE(back.getpoint(0, 0)[0], a.getpoint(0, 0)[0]);
    }

    void newDateOnlyWhereTheGroupsAre() {
        // A PNG source has no Exif and no TIFF group: none is made for the new date.
        QTemporaryDir out;
        const QString src = out.filePath("plain.png");
        fixtures::gradient(31, 17).pngsave(src.toUtf8().constData());
        EngineSettings s = defaults();
        s.encodereChangeDate = true;
        const QString o = convert(s, context(out.path()), src);
        // Looks for the date itself and not for a tag name, as other tags in the output would be
        // no failure here.
        QVERIFY2(!tags(o).contains("2014:03:05"), qPrintable(tags(o)));
    }

    void newDpiInEveryDensityTag() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodedpi = 1;
        s.encodeNewDPI = "300";
        s.encodeFormat = 3;
        const QString tiff = convert(s, context(out.path()), tagged_, ".tiff", "public.tiff");
        QCOMPARE(QString::fromUtf8(
                     fixtures::run("identify", {"-units", "PixelsPerInch", "-format", "%x %y", tiff})),
                 QString("300 300"));
        // encodeFormat is still 3 from the TIFF above; the extension and type passed by default
        // make this one a JPEG.
        const QString jpeg = convert(s, context(out.path()), tagged_);
        const QByteArray b = fixtures::readBytes(jpeg);
        // Offsets count from the "J": five bytes of identifier with its zero, two of version, the
        // unit at 7, then the two densities at 8 and 10. 300 is stored as 1 and 44, since 1 * 256
        // + 44 = 300.
        const int app0 = b.indexOf("JFIF");
        QVERIFY(app0 > 0);
        // units 1 (per inch), then X and Y density, big-endian
        QCOMPARE(quint8(b[app0 + 7]), quint8(1));
        QCOMPARE((quint8(b[app0 + 8]) << 8) | quint8(b[app0 + 9]), 300);
        QCOMPARE((quint8(b[app0 + 10]) << 8) | quint8(b[app0 + 11]), 300);
    }

    // Files state 300 DPI per metre (PNG: 11811 px/m = 299.9994) or per centimetre (JFIF: 118
    // px/cm = 299.72): an inch is still 300 pixels, for the resize and for the crop.
    void densitiesToTheNearestDpi_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mode"); // 1 scale, 2 crop
        QTest::newRow("PNG, resize") << "dense.png" << 1;
        QTest::newRow("JPEG per cm, resize") << "dense.jpg" << 1;
        QTest::newRow("PNG, crop") << "dense.png" << 2;
        QTest::newRow("JPEG per cm, crop") << "dense.jpg" << 2;
    }
    void densitiesToTheNearestDpi() {
        QFETCH(QString, name);
        QFETCH(int, mode);
        QTemporaryDir out;
        const QString src = out.filePath(name);
        // The savers take the density from the picture, in pixels per millimetre.
        vips::VImage im =
            fixtures::gradient(640, 480).copy(vips::VImage::option()->set("xres", 300 / 25.4)->set("yres", 300 / 25.4));
        if (name.endsWith(".jpg")) {
            // vips writes no JFIF header: a camera-like one, 118 pixels per centimetre, goes in
            // right after the start marker.
            void* buf = nullptr;
            size_t len = 0;
            // Saved to memory first, so that the header can be spliced in before anything reaches
            // the disk.
            im.write_to_buffer(".jpg", &buf, &len, vips::VImage::option()->set("Q", 95)->set("strip", true));
            // QByteArray takes its own copy, so the buffer vips allocated can be freed right
            // after.
            const QByteArray jpeg(static_cast<const char*>(buf), qsizetype(len));
            g_free(buf);
            // The length is given because the header contains zero bytes, at the first of which a
            // plain C string would end. It is 18: two bytes of marker and the 16 that the segment
            // counts for itself.
            const QByteArray app0("\xFF\xE0\x00\x10JFIF\x00\x01\x02\x02\x00\x76\x00\x76\x00\x00", 18);
            QVERIFY(fixtures::writeBytes(src, jpeg.left(2) + app0 + jpeg.mid(2)));
        } else {
            im.pngsave(src.toUtf8().constData());
        }
        EngineSettings s = defaults();
        s.encodeFormat = 2;
        // Picks which of the settings below count: the resize takes encoderencodeWidth, the crop
        // the four crop fields. Both ask for one inch, so one expected width serves all rows.
        s.encodeResolution = mode;
        s.encodeUnit = 2; // inch
        s.encodeScaleProportioneel = true;
        s.encoderencodeWidth = "1";
        s.encodeCropPosX = "0";
        s.encodeCropPosY = "0";
        s.encodeCropWidth = "1";
        s.encodeCropHeight = "1";
        const QString o = convert(s, context(out.path()), src, ".png", "public.png");
        QVERIFY(!o.isEmpty());
        // Cutting the JPEG's 299.72 down to a whole number would give 299 here; only rounding to
        // the nearest DPI gives 300.
        QCOMPARE(vips::VImage::new_from_file(o.toUtf8().constData()).width(), 300);
    }

    // An inch crop with "Change" DPI and no DPI typed counts 72 DPI, as the resize does.
    void inchCropWithEmptyNewDpi() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodeFormat = 2;
        s.encodeResolution = 2;
        s.encodeUnit = 2;
        s.encodedpi = 1;
        s.encodeNewDPI = "";
        s.encodeCropPosX = "0";
        s.encodeCropPosY = "0";
        s.encodeCropWidth = "0.5";
        s.encodeCropHeight = "0.25";
        const QString o = convert(s, context(out.path()), tagged_, ".png", "public.png");
        QVERIFY(!o.isEmpty());
        const vips::VImage back = vips::VImage::new_from_file(o.toUtf8().constData());
        // Half an inch at 72 DPI is 36 pixels, and a quarter of an inch, below, is 18.
        QCOMPARE(back.width(), 36);
        QCOMPARE(back.height(), 18);
    }

    void newDpiWithoutCopying() {
        // The DPI is a setting of the picture: it is written with copying off too.
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.copyEXIF = false;
        s.encodedpi = 1;
        s.encodeNewDPI = "240";
        const QString o = convert(s, context(out.path()), tagged_, ".png", "public.png");
        // PNG holds its density per metre, so identify is told to report it per inch.
        QCOMPARE(
            QString::fromUtf8(fixtures::run("identify", {"-units", "PixelsPerInch", "-format", "%x", o})),
            QString("240"));
    }

    // Either way the output is upright: turned when read, and tagged 1 where a tag goes out.
    void orientationWithAndWithoutCopying() {
        QTemporaryDir out;
        const QString src = out.filePath("portrait.jpg");
        // Stored 30 x 20 with a red left edge; Orientation 6: shown turned clockwise, 20 x 30,
        // with the red edge at the top.
        vips::VImage im = fixtures::gradient(30, 20).copy_memory();
        // Drawing changes the picture in place, which is why it was first copied into memory of
        // its own. The edge is 3 pixels wide, so after the turn it fills the top 3 rows.
        im.draw_rect({255, 0, 0}, 0, 0, 3, 20, vips::VImage::option()->set("fill", true));
        im.jpegsave(src.toUtf8().constData(), vips::VImage::option()->set("Q", 100));
        fixtures::run("exiv2", {"-M", "set Exif.Image.Orientation 6", src});
        EngineSettings s = defaults();
        s.encodeFormat = 2;
        for (bool copy : {true, false}) {
            s.copyEXIF = copy;
            // Both rounds use the same source and folder; overwriting lets the second take the
            // first one's name.
            s.EncodeOverwriteFiles = true;
            const QString o = convert(s, context(out.path()), src, ".png", "public.png");
            vips::VImage t = vips::VImage::new_from_file(o.toUtf8().constData());
            QCOMPARE(t.width(), 20);
            QCOMPARE(t.height(), 30);
            // Row 1 lies inside the red edge. The limits of 200 and 60 leave room for what JPEG
            // coding does to pure red.
            QVERIFY(t.getpoint(10, 1)[0] > 200 && t.getpoint(10, 1)[1] < 60); // the red edge is on top
            // With the pixels already turned, a tag still saying 6 would make viewers turn the
            // picture a second time, so a copied tag must say 1.
            const QString t2 = tags(o);
            if (copy)
                QVERIFY2(t2.contains(QRegularExpression("Exif.Image.Orientation\\s+Short\\s+1\\s+top, left")),
                         qPrintable(t2));
            else
                QVERIFY(!t2.contains("Orientation"));
        }
    }

    // The crop starts at x = 5000, beyond the picture's right edge, so no pixel is left. It calls
    // convertToFile directly because convert() gives back only a path, and the reason is checked
    // here.
    void cropLeavingNothingFailsTheFile() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodeResolution = 2;
        s.encodeCropPosX = "5000";
        const FileResult r = convertToFile(s, context(out.path()), tagged_, ".jpg", "public.jpeg");
        QVERIFY(!r.ok);
        QVERIFY2(r.reason.contains("leaves nothing"), qPrintable(r.reason));
        QVERIFY(!QFile::exists(r.output));
    }
};

// Runs without a display, as the tests need no window. The .moc include after it is needed because
// the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestConvertFile)
#include "test_convertfile.moc"
