/*
 * Qt Test suite that writes picture files into one temporary directory and checks what ImageSource
 * reports and decodes from them. A typical test builds pixels or bytes, saves them with libvips or
 * a command-line tool, opens the path, and compares the properties and the decoded image with
 * known values. Slots ending in _data supply the rows for the slot of the same name, where the
 * file name in a row often selects the writer as well. The tests share the directory, so a name
 * reused between them would refer to the same file.
 */
#include "imaging/SourceFixtures.h"

#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace imaging;
using platform::DictionaryRef;

// Qt Test calls the private slots by reflection, in declaration order, and treats the _data slots
// as table builders. A failed QVERIFY or QCOMPARE returns from the current function, so later
// checks in that row are not reached.
class TestImageSource : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Builds a path inside the temporary directory without creating anything, so a test can also
    // use it to name a file that does not exist.
    QString file(const QString& name) const { return dir.filePath(name); }

    // A minimal one-page PDF, offsets computed so that poppler need not repair it.
    static QByteArray minimalPdf() {
        // The list order fixes the object numbers: entry i is written as object i + 1, so the
        // references 2 0 R, 3 0 R and the trailer's /Root 1 0 R depend on it. Reordering the
        // entries means changing the references too.
        QList<QByteArray> objs = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 36] >>",
        };
        QByteArray pdf = "%PDF-1.4\n";
        // Byte position of each "N 0 obj" line, taken just before the object is appended. The
        // header is 9 bytes long, so the first offset is 9.
        QList<int> offsets;
        for (int i = 0; i < objs.size(); ++i) {
            offsets << pdf.size();
            pdf += QByteArray::number(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
        }
        // Must be read before the table is appended, because startxref has to give the position of
        // the word xref itself.
        const int xref = pdf.size();
        // The table has one entry more than the objects, since entry 0 is the head of the free
        // list: three objects give "0 4".
        pdf += "xref\n0 " + QByteArray::number(objs.size() + 1) + "\n0000000000 65535 f \n";
        // A cross-reference entry must be exactly 20 bytes, hence the ten padded digits and the
        // space before the newline. Offset 9 becomes 0000000009.
        for (int o : offsets)
            pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
        pdf += "trailer\n<< /Size " + QByteArray::number(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
               QByteArray::number(xref) + "\n%%EOF\n";
        return pdf;
    }

private Q_SLOTS:
    // Runs once before the other slots. If a check fails here, Qt Test runs none of the tests, so
    // they can rely on the directory and on vips being set up.
    void initTestCase() {
        QVERIFY(dir.isValid());
        ensureVips();
    }

    // Follows one richly tagged file through the whole interface: file-level properties, per-image
    // properties, the nested metadata dictionaries, and finally the decoded pixels.
    void taggedJpegGivesItsProperties() {
        const QString path = file("tagged.jpg");
        QVERIFY(fixtures::taggedJpeg(path));
        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QCOMPARE(src.typeIdentifier(), Type::JPEG);
        QCOMPARE(src.count(), 1);
        // The file size belongs to the source as a whole, so it is read from properties() and not
        // from the dictionary of an image index.
        QCOMPARE(src.properties()->value(Key::FileSize).toLongLong(), QFileInfo(path).size());

        const DictionaryRef p = src.propertiesAtIndex(0);
        QVERIFY(p);
        // Only the start of the profile name is compared, which leaves room for a version or
        // variant after sRGB.
        QVERIFY2(p->value(Key::ProfileName).toString().startsWith(QLatin1String("sRGB")),
                 qPrintable(p->value(Key::ProfileName).toString()));
        QCOMPARE(p->value(Key::ColorModel).toString(), Key::ColorModelRGB);
        QCOMPARE(p->value(Key::DPIWidth).toDouble(), 300.0);
        QCOMPARE(p->value(Key::DPIHeight).toDouble(), 300.0);
        QCOMPARE(p->value(Key::PixelWidth).toInt(), 64);
        QCOMPARE(p->value(Key::PixelHeight).toInt(), 48);
        QCOMPARE(p->value(Key::Depth).toInt(), 8);
        QCOMPARE(p->value(Key::HasAlpha).toBool(), false);

        const DictionaryRef exif = p->child(Key::ExifDictionary);
        QVERIFY(exif);
        QCOMPARE(exif->value(Key::ExifDateTimeOriginal).toString(), QStringLiteral("2014:03:05 15:04:05"));
        const DictionaryRef tiff = p->child(Key::TIFFDictionary);
        QVERIFY(tiff);
        QCOMPARE(tiff->value(Key::TIFFXResolution).toDouble(), 300.0);
        // In TIFF and Exif, unit 2 means inches, which is why the resolution of 300 above agrees
        // with the DPI values.
        QCOMPARE(tiff->value(Key::TIFFResolutionUnit).toInt(), 2);
        QCOMPARE(tiff->value(QStringLiteral("Make")).toString(), QStringLiteral("Vantrell Cam"));
        const DictionaryRef gps = p->child(Key::GPSDictionary);
        QVERIFY(gps);
        QCOMPARE(gps->value(QStringLiteral("LatitudeRef")).toString(), QStringLiteral("N"));
        // Coordinates are reported as positive decimal degrees and the hemisphere stays in the Ref
        // entry: 13.4 with W lies west, without a minus sign. The small tolerance absorbs
        // floating-point rounding.
        QVERIFY(qAbs(gps->value(QStringLiteral("Latitude")).toDouble() - 52.51) < 1e-9);
        QCOMPARE(gps->value(QStringLiteral("LongitudeRef")).toString(), QStringLiteral("W"));
        QVERIFY(qAbs(gps->value(QStringLiteral("Longitude")).toDouble() - 13.4) < 1e-9);
        const DictionaryRef iptc = p->child(Key::IPTCDictionary);
        QVERIFY(iptc);
        // A repeated IPTC field must come back as a list with its entries in order, while a single
        // one such as City reads as a plain string.
        QCOMPARE(iptc->value(QStringLiteral("Keywords")).toStringList(),
                 QStringList({QStringLiteral("beach"), QStringLiteral("sunset")}));
        QCOMPARE(iptc->value(QStringLiteral("City")).toString(), QStringLiteral("Lisbon"));
        // Dictionaries of other formats must be absent altogether, not present and empty.
        QVERIFY(!p->hasKey(Key::PNGDictionary));
        QVERIFY(!p->hasKey(Key::GIFDictionary));
        QVERIFY(!p->hasKey(Key::DNGDictionary));

        // Each call hands out an independent dictionary.
        p->child(Key::ExifDictionary)->setValue(Key::ExifDateTimeOriginal, QStringLiteral("changed"));
        // Asks for the properties afresh after the change above. If the source handed out its own
        // stored dictionary, this would read "changed".
        QCOMPARE(
            src.propertiesAtIndex(0)->child(Key::ExifDictionary)->value(Key::ExifDateTimeOriginal).toString(),
            QStringLiteral("2014:03:05 15:04:05"));

        QString err;
        const auto img = src.createImageAtIndex(0, &err);
        QVERIFY2(img, qPrintable(err));
        QCOMPARE(img->width(), 64);
        QCOMPARE(img->bands(), 3);
        QCOMPARE(img->pixels().format(), VIPS_FORMAT_UCHAR);
        QVERIFY(img->colorSpace().name().startsWith(QLatin1String("sRGB")));
        // With a count of 1 the valid indexes end at 0, so index 1 must give null from both calls.
        QVERIFY(!src.propertiesAtIndex(1));
        QVERIFY(!src.createImageAtIndex(1, &err));
    }

    // The file name in each row also tells density() how to write the file, so a new row needs a
    // matching branch there.
    void density_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("dpi"); // 0: no density stored
        QTest::newRow("png with pHYs") << "d300.png" << 300.0;
        QTest::newRow("png without pHYs") << "nophys.png" << 0.0;
        QTest::newRow("jpeg, JFIF only") << "jfif.jpg" << 150.0;
        QTest::newRow("tiff tags") << "d200.tif" << 200.0;
        // BMP stores whole pixels per metre. 96 dpi is 3779.53, so the value read back is slightly
        // off and needs the tolerance used in density().
        QTest::newRow("bmp pixels per metre") << "d96.bmp" << 96.0;
        QTest::newRow("gif stores none") << "none.gif" << 0.0;
    }
    void density() {
        QFETCH(QString, name);
        QFETCH(double, dpi);
        const QString path = file(name);
        // Returns a small picture carrying the given density. vips counts pixels per millimetre,
        // so 300 dpi becomes 300 / 25.4 = 11.811; zero falls back to 72 dpi, because the image in
        // memory needs some resolution.
        const auto at = [](double d) {
            const double ppmm = (d > 0 ? d : 72.0) / 25.4;
            return fixtures::gradient(17, 13).copy(
                vips::VImage::option()->set("xres", ppmm)->set("yres", ppmm));
        };
        if (name == "d300.png") at(300).pngsave(path.toUtf8().constData());
        // The picture is first saved normally and then rewritten through pngWithoutPhys, so the
        // file differs from an ordinary PNG by the density it lacks.
        if (name == "nophys.png") {
            at(72).pngsave(path.toUtf8().constData());
            QVERIFY(fixtures::writeBytes(path, fixtures::pngWithoutPhys(fixtures::readBytes(path))));
        }
        if (name == "jfif.jpg") // vips writes no JFIF segment; ImageMagick does
            QVERIFY(!fixtures::run("convert", {"-size", "9x7", "xc:red", "-units", "PixelsPerInch",
                                               "-density", "150", path})
                         .isNull());
        if (name == "d200.tif") at(200).tiffsave(path.toUtf8().constData());
        if (name == "d96.bmp")
            QVERIFY(!fixtures::run("convert", {"-size", "9x7", "xc:red", "-units", "PixelsPerInch",
                                               "-density", "96", path})
                         .isNull());
        // The image in memory has 72 dpi here, but GIF has no field for it. The test shows that no
        // default density is reported as if the file had stored it.
        if (name == "none.gif") at(0).gifsave(path.toUtf8().constData());

        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        const DictionaryRef p = src.propertiesAtIndex(0);
        // An exact comparison works because the zero comes straight from the table. Missing
        // density must show as missing keys, not as 0 or 72.
        if (dpi == 0) {
            QVERIFY2(!p->hasKey(Key::DPIWidth), qPrintable(p->lookup(Key::DPIWidth).toString()));
            QVERIFY(!p->hasKey(Key::DPIHeight));
            QVERIFY(!p->hasKey(Key::PNGDictionary));
        } else {
            // The tolerance covers formats that round the density: 11811 pixels per metre converts
            // back to 299.9994 dpi.
            QVERIFY2(qAbs(p->lookup(Key::DPIWidth).toDouble() - dpi) < 0.05,
                     qPrintable(p->lookup(Key::DPIWidth).toString()));
            QVERIFY(qAbs(p->lookup(Key::DPIHeight).toDouble() - dpi) < 0.05);
        }
        if (name == "jfif.jpg")
            QCOMPARE(p->child(Key::JFIFDictionary)->lookup(Key::JFIFXDensity).toInt(), 150);
        if (name == "jfif.jpg")
            QCOMPARE(p->child(Key::JFIFDictionary)->lookup(Key::JFIFXDensity).toInt(), 150);
        // The PNG dictionary keeps the stored unit: 300 / 0.0254 = 11811.02, rounded to a whole
        // 11811.
        if (name == "d300.png")
            QCOMPARE(p->child(Key::PNGDictionary)->value(Key::PNGXPixelsPerMeter).toLongLong(), 11811);
    }

    // Depth and alpha describe the file as stored, while bands describes the decoded image. The
    // two can differ in kind, as the Lab row shows.
    void colorModels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("bands"); // of the decoded 8-bit image
        QTest::newRow("grey jpeg") << "grey.jpg" << Key::ColorModelGray << 8 << false << 1;
        QTest::newRow("cmyk jpeg") << "cmyk.jpg" << Key::ColorModelCMYK << 8 << false << 4;
        QTest::newRow("cmyk tiff") << "cmyk.tif" << Key::ColorModelCMYK << 8 << false << 4;
        QTest::newRow("grey+alpha png") << "ga.png" << Key::ColorModelGray << 8 << true << 2;
        QTest::newRow("16-bit rgb png") << "rgb16.png" << Key::ColorModelRGB << 16 << false << 3;
        QTest::newRow("16-bit grey tiff") << "grey16.tif" << Key::ColorModelGray << 16 << false << 1;
        // The conversion to Lab yields 32-bit float samples, which are saved as they are; the
        // decoded image is nevertheless expected in 8-bit sRGB.
        QTest::newRow("lab tiff") << "lab.tif" << Key::ColorModelLab << 32 << false << 3;
    }
    void colorModels() {
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(int, depth);
        QFETCH(bool, alpha);
        QFETCH(int, bands);
        const QString path = file(name);
        const QByteArray p8 = path.toUtf8();
        vips::VImage g = fixtures::gradient(23, 19);
        if (name == "grey.jpg") g.colourspace(VIPS_INTERPRETATION_B_W).jpegsave(p8.constData());
        if (name == "cmyk.jpg" || name == "cmyk.tif") {
            // Repeats the first band as a fourth and relabels the result as CMYK. copy() changes
            // only the label and converts no pixel values, unlike colourspace() in the grey and
            // Lab cases.
            vips::VImage cmyk = g.bandjoin(g[0]).copy(
                vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
            name.endsWith(".jpg") ? cmyk.jpegsave(p8.constData()) : cmyk.tiffsave(p8.constData());
        }
        // One grey band plus a constant band of 255 gives grey with full opacity, hence two bands.
        if (name == "ga.png") fixtures::gradient(23, 19, 1).bandjoin(255).pngsave(p8.constData());
        // Multiplying by 257 stretches 8 bits over the full 16-bit range: 0 stays 0, 1 becomes 257
        // and 255 becomes 65535. The multiplication yields float in vips, so a second cast is
        // needed before saving, and the label must say 16-bit RGB.
        if (name == "rgb16.png")
            (g.cast(VIPS_FORMAT_USHORT) * 257)
                .cast(VIPS_FORMAT_USHORT)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
                .pngsave(p8.constData());
        // The same stretch on the first band alone, labelled as 16-bit grey.
        if (name == "grey16.tif")
            (g[0].cast(VIPS_FORMAT_USHORT) * 257)
                .cast(VIPS_FORMAT_USHORT)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_GREY16))
                .tiffsave(p8.constData());
        if (name == "lab.tif") g.colourspace(VIPS_INTERPRETATION_LAB).tiffsave(p8.constData());

        // From here on the checks are common to the rows: first the reported properties, then the
        // decoded pixels.
        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        const DictionaryRef p = src.propertiesAtIndex(0);
        QCOMPARE(p->value(Key::ColorModel).toString(), model);
        QCOMPARE(p->value(Key::Depth).toInt(), depth);
        QCOMPARE(p->value(Key::HasAlpha).toBool(), alpha);
        QString err;
        const auto img = src.createImageAtIndex(0, &err);
        QVERIFY2(img, qPrintable(err));
        // 16-bit grey and RGB keep their 16 bits, exactly; Lab comes as 8-bit sRGB.
        const bool deep = depth == 16 && model != Key::ColorModelLab;
        QCOMPARE(img->pixels().format(), deep ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR);
        QCOMPARE(img->bands(), bands);
        // Both 16-bit files are lossless, so the decoded samples can be compared with the source
        // gradient. A largest absolute difference of 0.0 means that no sample was rounded or
        // passed through 8 bits on the way.
        if (deep) {
            const vips::VImage expect = bands == 1 ? g[0] : g;
            QCOMPARE((img->pixels() - expect * 257).abs().max(), 0.0);
            QCOMPARE(img->pixels().interpretation(),
                     bands == 1 ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_RGB16);
        }
        // CMYK pixels must be handed over as CMYK with their four bands, not converted to RGB.
        if (model == Key::ColorModelCMYK) QCOMPARE(img->pixels().interpretation(), VIPS_INTERPRETATION_CMYK);
        if (model == Key::ColorModelLab) QVERIFY(img->colorSpace().name().startsWith(QLatin1String("sRGB")));
    }

    // The type must follow from the contents, not from the extension, as the PNG named .jpg shows.
    // The bracket row matters because vips can read a bracketed part of a file name as load
    // options.
    void typeIdentifiers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << "t.jpg" << Type::JPEG;
        QTest::newRow("png") << "t.png" << Type::PNG;
        QTest::newRow("tiff") << "t.tif" << Type::TIFF;
        QTest::newRow("gif") << "t.gif" << Type::GIF;
        QTest::newRow("webp") << "t.webp" << Type::WebP;
        QTest::newRow("heif") << "t.heic" << Type::HEIF;
        QTest::newRow("jpeg 2000") << "t.jp2" << Type::JPEG2000;
        QTest::newRow("bmp") << "t.bmp" << Type::BMP;
        QTest::newRow("tga") << "t.tga" << Type::TGA;
        QTest::newRow("psd") << "t.psd" << Type::PSD;
        QTest::newRow("pict") << "t.pict" << Type::PICT;
        QTest::newRow("pdf") << "t.pdf" << Type::PDF;
        QTest::newRow("png named .jpg") << "png-inside.jpg" << Type::PNG;
        QTest::newRow("brackets in the name") << "a[1] b[x].png" << Type::PNG;
    }
    void typeIdentifiers() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QString path = file(name);
        const vips::VImage g = fixtures::gradient(21, 11);
        const QByteArray p8 = path.toUtf8();
        // libvips may be built without some of these codecs, and its C++ interface reports that by
        // throwing. Such a row is skipped instead of failed; the ImageMagick step below stands
        // outside the try, so a failed conversion there does fail the row.
        try {
            if (type == Type::JPEG) g.jpegsave(p8.constData());
            if (type == Type::PNG) {
                // Saved under a plain name and then copied, so the unusual names are not passed to
                // the saver. QFile::copy refuses to overwrite, hence the removal first.
                const QString tmp = file("plain.png");
                g.pngsave(tmp.toUtf8().constData());
                QFile::remove(path);
                QVERIFY(QFile::copy(tmp, path));
            }
            if (type == Type::TIFF) g.tiffsave(p8.constData());
            if (type == Type::GIF) g.gifsave(p8.constData());
            if (type == Type::WebP) g.webpsave(p8.constData());
            if (type == Type::HEIF)
                g.heifsave(p8.constData(),
                           vips::VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_HEVC));
            if (type == Type::JPEG2000) g.jp2ksave(p8.constData());
        } catch (const vips::VError& e) {
            QSKIP(qPrintable(QStringLiteral("no saver here: %1").arg(QString::fromUtf8(e.what()))));
        }
        // These formats are written by ImageMagick, which picks the output format from the
        // extension of the path; a PNG serves as the input.
        if (type == Type::BMP || type == Type::TGA || type == Type::PSD || type == Type::PICT) {
            const QString png = file("for-convert.png");
            g.pngsave(png.toUtf8().constData());
            QVERIFY(!fixtures::run("convert", {png, path}).isNull());
        }
        if (type == Type::PDF) QVERIFY(fixtures::writeBytes(path, minimalPdf()));

        QVERIFY(isPictureFile(path));
        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QCOMPARE(src.typeIdentifier(), type);
        QString err;
        const auto img = src.createImageAtIndex(0, &err);
        QVERIFY2(img, qPrintable(err));
        // A PDF page has a size in points, 72 by 36 here, and not the 21 by 11 pixels of the
        // gradient, so its raster size is left unchecked.
        if (type != Type::PDF) {
            QCOMPARE(img->width(), 21);
            QCOMPARE(img->height(), 11);
        }
    }

    // Builds the broken contents from good files where possible. The picture column separates a
    // file that merely looks like a picture from one that decodes: several rows are true there and
    // must still fail later.
    void damagedFilesFailCleanly_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("picture"); // what isPictureFile says
        const QString good = file("good.jpg");
        fixtures::gradient(200, 150).jpegsave(good.toUtf8().constData());
        const QByteArray jpeg = fixtures::readBytes(good);
        const QString goodPng = file("good.png");
        fixtures::gradient(200, 150).pngsave(goodPng.toUtf8().constData());
        QByteArray png = fixtures::readBytes(goodPng);
        QByteArray badPng = png;
        // Overwrites bytes 60, 67, 74 and so on. The PNG signature and IHDR take up the first 33
        // bytes and the closing IEND chunk the last 12, so the file is still recognised and breaks
        // only in between.
        for (int i = 60; i < badPng.size() - 20; i += 7)
            badPng[i] = char(0x5A);
        QTest::newRow("zero bytes") << "zero.jpg" << QByteArray() << false;
        // The beginning is intact, so the file passes as a JPEG, but half of its data is gone and
        // decoding must report that instead of returning a partly filled picture.
        QTest::newRow("truncated jpeg") << "cut.jpg" << jpeg.left(jpeg.size() / 2) << true;
        QTest::newRow("jpeg header only") << "head.jpg" << jpeg.left(20) << true;
        QTest::newRow("text named .jpg")
            << "text.jpg" << QByteArray("just some words\nnot a picture\n") << false;
        // libvips has loaders of its own for CSV and matrix text, so being loadable by vips is not
        // enough to count as a picture.
        QTest::newRow("csv file") << "table.csv" << QByteArray("1,2,3\n4,5,6\n") << false;
        QTest::newRow("matrix file") << "m.mat" << QByteArray("2 2\n1 2\n3 4\n") << false;
        QTest::newRow("corrupt png data") << "bad.png" << badPng << true;
        // The length is given explicitly because the data contains zero bytes; without it
        // QByteArray would stop at the first one.
        QTest::newRow("huge gif header")
            << "huge.gif"
            << QByteArray("GIF89a\xff\xff\xff\xff\x00\x00\x00,"
                          "\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00;",
                          29)
            << true;
    }
    void damagedFilesFailCleanly() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, picture);
        const QString path = file(name);
        QVERIFY(fixtures::writeBytes(path, bytes));
        QCOMPARE(isPictureFile(path), picture);
        ImageSource src(path);
        QString err;
        // Damage may show at either of two stages. Some files open and fail only when decoded,
        // others are rejected on opening; both are accepted as long as no image comes out and an
        // error text is left in err.
        if (src.isValid()) {
            QVERIFY(!src.createImageAtIndex(0, &err));
        } else {
            err = src.error();
            // A rejected source must still answer its calls: empty type, null results for index 0,
            // and file-level properties that report the size, even 0 for the empty file.
            QVERIFY(src.typeIdentifier().isEmpty());
            QVERIFY(!src.propertiesAtIndex(0));
            QVERIFY(!src.createImageAtIndex(0));
            QCOMPARE(src.properties()->value(Key::FileSize).toLongLong(), qlonglong(bytes.size()));
        }
        QVERIFY(!err.isEmpty());
        QCOMPARE(fixtures::readBytes(path), bytes); // the source is left alone
    }

    // Covers a path that does not exist and one that is a directory. Opening the missing file must
    // leave an invalid source with an error text.
    void missingFileIsNoPicture() {
        QVERIFY(!isPictureFile(file("nothing-here.jpg")));
        QVERIFY(!isPictureFile(dir.path()));
        ImageSource src(file("nothing-here.jpg"));
        QVERIFY(!src.isValid());
        QVERIFY(!src.error().isEmpty());
    }

    void pagesAndFrames() {
        // Three frames, red, green, blue: the index picks the frame.
        const vips::VImage red =
            vips::VImage::black(9, 5).bandjoin({0.0, 0.0}) + std::vector<double>{255, 0, 0};
        // black() has one band; joining two constants makes three, and adding the vector raises
        // each band by its own value, here 255 in the second for green.
        const vips::VImage green =
            vips::VImage::black(9, 5).bandjoin({0.0, 0.0}) + std::vector<double>{0, 255, 0};
        const vips::VImage blue =
            vips::VImage::black(9, 5).bandjoin({0.0, 0.0}) + std::vector<double>{0, 0, 255};
        // With across set to 1 the frames are stacked downwards into a strip 9 wide and 15 high.
        // The additions above produced float samples, so they are cast back to 8 bits and labelled
        // sRGB.
        vips::VImage strip =
            vips::VImage::arrayjoin({red, green, blue}, vips::VImage::option()->set("across", 1))
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        // This tells the savers where to cut: 15 rows at a page height of 5 make three pages.
        // Without it the strip would be saved as one tall picture.
        strip.set("page-height", 5);
        // vips takes frame delays in milliseconds, one for each frame.
        strip.set("delay", std::vector<int>{200, 200, 200});
        strip.set("loop", 0);
        for (const QString& name : {QStringLiteral("frames.gif"), QStringLiteral("pages.tif")}) {
            const QString path = file(name);
            name.endsWith(".gif") ? strip.gifsave(path.toUtf8().constData())
                                  : strip.tiffsave(path.toUtf8().constData());
            ImageSource src(path);
            QVERIFY2(src.isValid(), qPrintable(src.error()));
            QCOMPARE(src.count(), 3);
            QCOMPARE(src.properties()->value(Key::ImageCount).toInt(), 3);
            const auto third = src.createImageAtIndex(2);
            QVERIFY(third);
            // A height of 5 shows that a single frame was returned and not the whole strip of 15
            // rows.
            QCOMPARE(third->height(), 5);
            // Samples the middle of the 9 by 5 frame. High blue with low red singles out the third
            // frame; the limits are loose so that palette conversion in GIF cannot upset them.
            const std::vector<double> px = third->pixels().getpoint(4, 2);
            QVERIFY2(px[2] > 200 && px[0] < 50, qPrintable(name));
            QVERIFY(src.propertiesAtIndex(2));
            QVERIFY(!src.propertiesAtIndex(3));
            QVERIFY(!src.createImageAtIndex(3));
            if (name.endsWith(".gif")) {
                // The property is in seconds, so the stored 200 ms reads as 0.2. A loop count of
                // 0, which means endless repetition, must be reported as it stands.
                QCOMPARE(src.propertiesAtIndex(0)->child(Key::GIFDictionary)->value("DelayTime").toDouble(),
                         0.2);
                QCOMPARE(src.properties()->child(Key::GIFDictionary)->value("LoopCount").toInt(), 0);
            }
        }
    }

    // Orientation 6 calls for a quarter turn. Had the decoder applied it, the 40 by 20 picture
    // would come out as 20 by 40.
    void orientationIsReportedNotApplied() {
        const QString path = file("rot6.jpg");
        fixtures::gradient(40, 20).jpegsave(path.toUtf8().constData());
        QVERIFY(!fixtures::run("exiv2", {"-M", "set Exif.Image.Orientation 6", path}).isNull());
        ImageSource src(path);
        QCOMPARE(src.propertiesAtIndex(0)->value(Key::Orientation).toInt(), 6);
        const auto img = src.createImageAtIndex(0);
        QVERIFY(img);
        QCOMPARE(img->width(), 40);
        QCOMPARE(img->height(), 20);
    }

    void rewrittenFileIsReadAnew() {
        // vips' operation cache keys on the name: a file made again must not come back stale.
        const QString path = file("again.png");
        fixtures::gradient(10, 10).pngsave(path.toUtf8().constData());
        QCOMPARE(ImageSource(path).createImageAtIndex(0)->width(), 10);
        // Same path, different size: a result remembered from the first read would still report a
        // width of 10. Both the properties and the decoded image are checked, since either could
        // be stale.
        fixtures::gradient(30, 12).pngsave(path.toUtf8().constData());
        ImageSource again(path);
        QCOMPARE(again.propertiesAtIndex(0)->value(Key::PixelWidth).toInt(), 30);
        QCOMPARE(again.createImageAtIndex(0)->width(), 30);
    }

    // Without an embedded profile the name key is absent and the colour space is empty, so a
    // caller can tell an untagged file from one tagged as sRGB.
    void noProfileGivesEmptyColorSpace() {
        const QString path = file("plain.tif");
        fixtures::gradient(8, 8).tiffsave(path.toUtf8().constData());
        ImageSource src(path);
        QVERIFY(!src.propertiesAtIndex(0)->hasKey(Key::ProfileName));
        QVERIFY(src.createImageAtIndex(0)->colorSpace().isEmpty());
    }
};

// Provides a main() with a QCoreApplication, so the tests need no display. The moc include after
// it is required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestImageSource)
#include "test_imagesource.moc"
