/*
 * Writes small generated pictures in each output type and checks the files from outside, with
 * identify, convert, exiv2, pdfinfo and vipsheader or by reading their bytes. Pixels and a colour
 * space go in as an Image, density and metadata as a property dictionary, and most tests pass both
 * through writeImage. Slots ending in _data supply the rows for the test of the same name. The
 * tests about failure and replacement also look at the folder itself, in temporary directories of
 * their own, because a write must leave neither a damaged target nor stray files behind.
 */
#include "TestFiles.h"
#include "imaging/ImageDestination.h"
#include "imaging/PropertyKeys.h"
#include "imaging/WriteTestUtil.h"

#include <Magick++.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace imaging;
using platform::Dictionary;
using platform::DictionaryRef;
using testutil::run;

using testutil::writeImage;

using testfiles::readAll;

namespace {

// Makes a new dictionary on each call, so a test can add groups to it without changing what
// another test passes.
DictionaryRef dpiProps(double dpi) {
    DictionaryRef p = Dictionary::create();
    p->setValue(Key::DPIWidth, dpi);
    p->setValue(Key::DPIHeight, dpi);
    return p;
}

// Asking for PixelsPerInch makes identify convert densities stored per centimetre or per metre.
// Only the horizontal value is read.
double identifyDpi(const QString& path) {
    // [0]: a PSD holds a composite and a layer, each with its density.
    const QByteArray out = run("identify", {"-units", "PixelsPerInch", "-format", "%x", path + "[0]"});
    // Some builds print the unit after the number, so only the first word is converted. Empty
    // output becomes 0, which matches no expected density.
    return out.split(' ').value(0).toDouble();
}

} // namespace

class TestImageDestination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The pictures are made with vips, so it has to be started before the first test.
    void initTestCase() { ensureVips(); }

    void writesEveryFormat_data();
    void writesEveryFormat();
    void density_data();
    void density();
    void jpegCarriesJfifDensity();
    void keepsDensityAndProfile_data();
    void keepsDensityAndProfile();
    void jpeg2000CarriesProfile();
    void qualityChangesJpegSize();
    void failedWriteKeepsExistingFile_data();
    void failedWriteKeepsExistingFile();
    void replacesExistingFile();
    void rejectsUnknownTypeAndBadSizes();
    void magickPolicyAllowsOnlyOurCoders();
    void metadataGroupsAreWrittenOnce_data();
    void metadataGroupsAreWrittenOnce();

private:
    // Shared by the tests that only look at their own output. They keep apart through prefixes
    // such as every_, density_ and profile, since a repeated name would be overwritten.
    QTemporaryDir dir_;
};

void TestImageDestination::writesEveryFormat_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("magick"); // identify's %m, empty for PDF
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<bool>("keepsAlpha");
    // Type is held as a pointer to the shared constant and copied only when the row is added.
    struct Row {
        const QString* type;
        const char* ext;
        const char* magick;
        bool keepsAlpha;
    };
    // keepsAlpha is false for JPEG and PICT, whose output is expected to be opaque whatever goes
    // in.
    const Row rows[] = {{&Type::JPEG, "jpg", "JPEG", false},   {&Type::PNG, "png", "PNG", true},
                        {&Type::TIFF, "tiff", "TIFF", true},   {&Type::GIF, "gif", "GIF", true},
                        {&Type::BMP, "bmp", "BMP", true},      {&Type::TGA, "tga", "TGA", true},
                        {&Type::JPEG2000, "jp2", "JP2", true}, {&Type::PICT, "pict", "PICT", false},
                        {&Type::PSD, "psd", "PSD", true},      {&Type::PDF, "pdf", "", true}};
    for (const Row& r : rows) {
        // Each of the ten types is written with and without alpha, which makes twenty rows.
        for (bool alpha : {false, true}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r.ext, alpha ? "rgba" : "rgb")))
                << *r.type << QString(r.ext) << QString(r.magick) << alpha << r.keepsAlpha;
        }
    }
}

void TestImageDestination::writesEveryFormat() {
    QFETCH(QString, type);
    QFETCH(QString, ext);
    QFETCH(QString, magick);
    QFETCH(bool, alpha);
    QFETCH(bool, keepsAlpha);
    // Odd sizes catch stride and padding faults (BMP rows, TGA, PICT).
    const int w = 37, h = 23;
    const QString path = dir_.filePath(QStringLiteral("every_%1_%2.%3").arg(ext).arg(alpha).arg(ext));
    QString error;
    QVERIFY2(writeImage(path, type, Image(testutil::gradient(w, h, alpha), ColorSpace()), nullptr, &error),
             qPrintable(error));

    // A PDF is checked as a page instead of as pixels, and the test ends here for it. With no
    // density given, one pixel becomes one point, so 37 x 23 pixels make a page of 37 x 23 pts.
    if (magick.isEmpty()) {
        const QString info = QString::fromUtf8(run("pdfinfo", {path}));
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+37 x 23 pts")), qPrintable(info));
        return;
    }
    const QString info =
        QString::fromUtf8(run("identify", {"-format", "%m %w %h %z %A", path + "[0]"})).trimmed();
    // The format string asks for five fields: coder, width, height, depth and alpha. The count is
    // checked before they are indexed.
    const QStringList f = info.split(' ');
    QCOMPARE(f.size(), 5);
    QCOMPARE(f[0], magick);
    QCOMPARE(f[1].toInt(), w);
    QCOMPARE(f[2].toInt(), h);
    QCOMPARE(f[3].toInt(), 8);
    // identify words a present alpha channel differently between versions, so anything but the two
    // negative answers counts as alpha.
    const bool hasAlpha = f[4] != "False" && f[4] != "Undefined";
    QCOMPARE(hasAlpha, alpha && keepsAlpha);
    if (alpha && !keepsAlpha) {
        // Flattened onto white: the clear right half reads back white.
        const QString pixel =
            QString::fromUtf8(run("convert", {path, "-format", "%[pixel:p{30,10}]", "info:"}));
        // The colour may be printed as numbers or by its name, and either is accepted.
        QVERIFY2(pixel.contains("255,255,255") || pixel == "white", qPrintable(pixel));
    }
    // Upright as a reader shows it (green grows downwards): a TGA once came out upside down.
    const QStringList rows =
        QString::fromUtf8(run("convert", {path + "[0]", "-auto-orient", "-format",
                                          "%[fx:int(255*p{2,1}.g)] %[fx:int(255*p{2,21}.g)]", "info:"}))
            .split(' ');
    QCOMPARE(rows.size(), 2);
    // Column 2 lies in the visible left half, and rows 1 and 21 are near the top and bottom of the
    // 23. The margin of 100 leaves room for JPEG loss and a GIF palette, while a flipped picture
    // would reverse the order.
    QVERIFY2(rows[0].toInt() + 100 < rows[1].toInt(), qPrintable(rows.join(' ')));
    // For these types vips also has to see 8-bit samples and the exact number of bands, so an
    // opaque picture must not gain an alpha channel on the way.
    if (type == Type::JPEG2000 || type == Type::PNG || type == Type::TIFF) {
        const QString header = QString::fromUtf8(run("vipsheader", {path}));
        QVERIFY2(header.contains(QStringLiteral("uchar, %1 bands").arg(alpha ? 4 : 3)), qPrintable(header));
    }
}

void TestImageDestination::density_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<DictionaryRef>("props");
    QTest::addColumn<double>("dpi");

    // Builds properties holding a single format group and no DPI keys at the top level, so the
    // density can come only from that group.
    const auto group = [](const QString& name, std::initializer_list<std::pair<QString, QVariant>> values) {
        DictionaryRef p = Dictionary::create();
        DictionaryRef g = Dictionary::create();
        for (const auto& [k, v] : values)
            g->setValue(k, v);
        p->setChild(name, g);
        return p;
    };
    QTest::newRow("png dpi keys") << Type::PNG << "png" << dpiProps(300) << 300.0;
    QTest::newRow("tiff dpi keys") << Type::TIFF << "tiff" << dpiProps(300) << 300.0;
    QTest::newRow("bmp dpi keys") << Type::BMP << "bmp" << dpiProps(300) << 300.0;
    // In the TIFF group unit 2 means inches, so 240 is already the density in DPI.
    QTest::newRow("png from tiff group")
        << Type::PNG << "png"
        << group(Key::TIFFDictionary,
                 {{Key::TIFFXResolution, 240}, {Key::TIFFYResolution, 240}, {Key::TIFFResolutionUnit, 2}})
        << 240.0;
    // In JFIF the same unit number 2 means centimetres: 100 per centimetre is 100 * 2.54 = 254
    // DPI. Reading it by the TIFF rule would give 100.
    QTest::newRow("png from jfif group in cm")
        << Type::PNG << "png"
        << group(Key::JFIFDictionary,
                 {{Key::JFIFXDensity, 100}, {Key::JFIFYDensity, 100}, {Key::JFIFDensityUnit, 2}})
        << 254.0;
    // PNG counts pixels per metre: 150 / 0.0254 is about 5905.5, which has to come back as 150
    // DPI.
    QTest::newRow("tiff from png group")
        << Type::TIFF << "tiff"
        << group(Key::PNGDictionary,
                 {{Key::PNGXPixelsPerMeter, 150 / 0.0254}, {Key::PNGYPixelsPerMeter, 150 / 0.0254}})
        << 150.0;
    // The properties here are a null reference, not an empty dictionary, and the write must cope
    // with that.
    QTest::newRow("none given is 72") << Type::PNG << "png" << DictionaryRef() << 72.0;
}

void TestImageDestination::density() {
    QFETCH(QString, type);
    QFETCH(QString, ext);
    QFETCH(DictionaryRef, props);
    QFETCH(double, dpi);
    const QString path = dir_.filePath(QStringLiteral("density_%1.%2").arg(QTest::currentDataTag()).arg(ext));
    QString error;
    QVERIFY2(writeImage(path, type, Image(testutil::gradient(20, 10, false), ColorSpace()), props, &error),
             qPrintable(error));
    // PNG and BMP keep whole pixels per metre: 300 DPI comes back as 299.9994.
    QVERIFY2(qAbs(identifyDpi(path) - dpi) < 0.05, qPrintable(QString::number(identifyDpi(path))));
}

void TestImageDestination::jpegCarriesJfifDensity() {
    const QString path = dir_.filePath("jfif.jpg");
    QVERIFY(
        writeImage(path, Type::JPEG, Image(testutil::gradient(20, 10, false), ColorSpace()), dpiProps(300)));
    const QByteArray b = readAll(path);
    // SOI, then APP0 "JFIF\0", version, units 1 (inch), X and Y density.
    QCOMPARE(b.left(4), QByteArray("\xFF\xD8\xFF\xE0", 4));
    // The marker and its length take the first six bytes, so the identifier starts at offset 6.
    // Its closing NUL is part of the comparison, hence the explicit length 5.
    QCOMPARE(b.mid(6, 5), QByteArray("JFIF\0", 5));
    QCOMPARE(int(quint8(b[13])), 1);
    // Densities are big-endian 16-bit words: 300 is 0x012C, stored as 01 and 2C, or 256 + 44. The
    // casts to quint8 keep a byte above 0x7F from turning negative before it is combined.
    QCOMPARE((quint8(b[14]) << 8) | quint8(b[15]), 300);
    QCOMPARE((quint8(b[16]) << 8) | quint8(b[17]), 300);
    QCOMPARE(identifyDpi(path), 300.0);
}

void TestImageDestination::keepsDensityAndProfile_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("psd") << Type::PSD << "psd" << true;
    QTest::newRow("jpeg") << Type::JPEG << "jpg" << false;
    QTest::newRow("png") << Type::PNG << "png" << true;
    QTest::newRow("tiff") << Type::TIFF << "tiff" << true;
}

void TestImageDestination::keepsDensityAndProfile() {
    QFETCH(QString, type);
    QFETCH(QString, ext);
    QFETCH(bool, alpha);
    const QByteArray icc = testutil::srgbProfile();
    // An empty profile would make the later comparison meaningless, so it is ruled out first.
    QVERIFY(!icc.isEmpty());
    const QString path = dir_.filePath("profile." + ext);
    QString error;
    QVERIFY2(writeImage(path, type, Image(testutil::gradient(31, 17, alpha), ColorSpace::fromIcc(icc)),
                        dpiProps(300), &error),
             qPrintable(error));
    QVERIFY(qAbs(identifyDpi(path) - 300.0) < 0.01);
    const QString iccOut = dir_.filePath("profile_" + ext + ".icc");
    // Given an .icc name, convert writes out just the embedded profile, which can then be compared
    // byte for byte with the one put in.
    run("convert", {path + "[0]", iccOut});
    QCOMPARE(readAll(iccOut), icc);
    if (type == Type::PSD) {
        // RLE ("PackBits") compressed, 8 bits per channel.
        QCOMPARE(QString::fromUtf8(run("identify", {"-format", "%C %z", path + "[0]"})).trimmed(),
                 QStringLiteral("RLE 8"));
    }
}

void TestImageDestination::jpeg2000CarriesProfile() {
    const QByteArray icc = testutil::srgbProfile();
    const QString path = dir_.filePath("profile.jp2");
    QString error;
    QVERIFY2(writeImage(path, Type::JPEG2000,
                        Image(testutil::gradient(31, 17, false), ColorSpace::fromIcc(icc)), nullptr, &error),
             qPrintable(error));
    // exiv2 -pC prints the profile of the colour box (vips 8.14's loader does not read it).
    QCOMPARE(run("exiv2", {"-pC", path}), icc);
}

void TestImageDestination::qualityChangesJpegSize() {
    // Noise makes the size follow the quality closely.
    const auto noise = [](int seed) {
        // Fixed seeds give the same pixels on every run, which keeps the size comparison
        // repeatable. A different seed per band makes the channels independent.
        return vips::VImage::gaussnoise(
            200, 150, vips::VImage::option()->set("mean", 128.0)->set("sigma", 40.0)->set("seed", seed));
    };
    // The noise is floating point and can leave the range 0 to 255; the cast clips it to bytes.
    // copy() then labels the three joined bands as sRGB without converting them.
    const Image image(vips::VImage::bandjoin(std::vector<vips::VImage>{noise(1), noise(2), noise(3)})
                          .cast(VIPS_FORMAT_UCHAR)
                          .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)),
                      ColorSpace());
    // An invalid QVariant leaves the quality key out altogether, which is how the default is
    // tested. A failed write returns -1 instead of a size.
    const auto sizeAt = [&](const QVariant& q) {
        DictionaryRef p = Dictionary::create();
        if (q.isValid()) p->setValue(Key::LossyCompressionQuality, q);
        const QString path =
            dir_.filePath(QStringLiteral("q_%1.jpg").arg(q.isValid() ? q.toString() : "none"));
        return writeImage(path, Type::JPEG, image, p) ? QFileInfo(path).size() : -1;
    };
    const qint64 low = sizeAt(0.1), mid = sizeAt(0.75), high = sizeAt(0.95), none = sizeAt(QVariant());
    // Together with the ordering that follows, this also proves that the three writes succeeded,
    // since a failed one would count as -1.
    QVERIFY(low > 0);
    QVERIFY2(low < mid && mid < high, qPrintable(QStringLiteral("%1 %2 %3").arg(low).arg(mid).arg(high)));
    QCOMPARE(none, mid); // the default is 0.75
}

void TestImageDestination::failedWriteKeepsExistingFile_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("vanished folder") << "vanished";
    QTest::newRow("folder is a file") << "file";
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("damaged source pixels") << "damaged";
}

void TestImageDestination::failedWriteKeepsExistingFile() {
    QFETCH(QString, how);
    QTemporaryDir base;
    // The target lies in a subfolder, so that folder can be made read-only without locking the
    // temporary directory around it.
    const QString folder = base.filePath("out");
    QVERIFY(QDir().mkdir(folder));
    const QString target = folder + "/photo.jpg";
    // The content is plain text, so even a partly written picture would show up in the final
    // comparison.
    const QByteArray before("existing bytes, not an image");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    Image image(testutil::gradient(40, 30, false), ColorSpace());
    QString path = target;
    if (how == "vanished") {
        path = base.filePath("gone/photo.jpg");
    } else if (how == "file") {
        // Here a regular file stands where a folder is needed, so the path cannot be created. As
        // in the vanished case, the original target serves to show that nothing else was touched.
        path = target + "/photo.jpg";
    } else if (how == "readonly") {
        if (::geteuid() == 0) QSKIP("root writes into read-only folders");
        // Without write permission no new entry can be made in the folder, not even a temporary
        // file beside the target.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (how == "damaged") {
        // vips reads lazily: a source truncated after opening fails while the output is encoded.
        const QString src = base.filePath("source.png");
        // Without compression the file holds 400 * 300 * 3 = 360000 bytes of samples, so cutting
        // it to 2000 is certain to lose pixels. Compressed, a smooth gradient could shrink to a
        // small fraction of that.
        testutil::gradient(400, 300, false)
            .pngsave(QFile::encodeName(src).constData(), vips::VImage::option()->set("compression", 0));
        // The fail option makes the loader report damaged data as an error instead of filling in
        // what is absent. The file has to be opened before it is cut, so that the fault appears
        // only during encoding.
        vips::VImage lazy = vips::VImage::new_from_file(QFile::encodeName(src).constData(),
                                                        vips::VImage::option()->set("fail", true));
        QFile::resize(src, 2000);
        image = Image(lazy, ColorSpace());
    }
    QString error;
    QVERIFY(!writeImage(path, Type::JPEG, image, nullptr, &error));
    QVERIFY(!error.isEmpty());
    // Write permission comes back before the comparisons, because a failing one returns at once
    // and the temporary directory could then not be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(readAll(target), before);
    // Hidden entries are listed too, so a temporary file left behind by the failed write would be
    // found.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"photo.jpg"});
}

void TestImageDestination::replacesExistingFile() {
    QTemporaryDir base;
    const QString target = base.filePath("photo.png");
    {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Mode 0640 is unlikely to be what a newly created file gets, so finding it afterwards shows
    // that the permissions were carried over.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QVERIFY(writeImage(target, Type::PNG, Image(testutil::gradient(9, 7, false), ColorSpace()), nullptr));
    QCOMPARE(QString::fromUtf8(run("identify", {"-format", "%m %wx%h", target})), QStringLiteral("PNG 9x7"));
    // Qt also reports what the current user may do, as separate flags. The mask removes those and
    // leaves the nine Unix bits for an exact comparison.
    const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFile::permissions(target) & unixBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(QDir(base.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"photo.png"});
}

void TestImageDestination::rejectsUnknownTypeAndBadSizes() {
    QTemporaryDir base;
    QString error;
    QVERIFY(!writeImage(base.filePath("a.webp"), "org.example.unknown",
                        Image(testutil::gradient(4, 4, false), ColorSpace()), nullptr, &error));
    QVERIFY(error.contains("org.example.unknown"));
    // 40000 is above the limit of 32767 that the message has to name. The picture is one row high
    // and computed by vips, so the test stays cheap.
    QVERIFY(!writeImage(
        base.filePath("big.png"), Type::PNG,
        Image(vips::VImage::black(40000, 1, vips::VImage::option()->set("bands", 3)), ColorSpace()), nullptr,
        &error));
    QVERIFY(error.contains("32767"));
    // Finalizing without having added an image must report failure.
    ImageDestination none(base.filePath("none.png"), Type::PNG);
    QVERIFY(!none.finalize());
    // None of the three refused writes may leave a file, complete or temporary.
    QVERIFY(QDir(base.path()).isEmpty());
}

void TestImageDestination::magickPolicyAllowsOnlyOurCoders() {
    QTemporaryDir base;
    const QString mvg = base.filePath("drawing.mvg");
    {
        QFile f(mvg);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // This is a valid drawing, so a refusal cannot be put down to a syntax error.
        f.write("viewbox 0 0 10 10\nfill red\nrectangle 0,0 9,9\n");
    }
    // The prefix picks the coder regardless of the file's extension, so one file serves to try all
    // three.
    for (const QString& spec : {"mvg:" + mvg, "svg:" + mvg, "txt:" + mvg}) {
        Magick::Image image;
        bool refused = false;
        try {
            image.read(spec.toStdString());
        } catch (const Magick::Exception& e) {
            // Only the policy message counts. An exception for another reason, such as a parse
            // error, leaves refused false and fails the test.
            refused = QString::fromUtf8(e.what()).contains("security policy");
        }
        QVERIFY2(refused, qPrintable(spec));
    }
    // The other side of the policy: a PSD must still pass in both directions, written by the
    // destination and read back by Magick++.
    const QString psd = base.filePath("ok.psd");
    QVERIFY(writeImage(psd, Type::PSD, Image(testutil::gradient(12, 8, false), ColorSpace()), nullptr));
    Magick::Image back;
    back.read(QFile::encodeName(psd).toStdString());
    QCOMPARE(int(back.columns()), 12);
}

void TestImageDestination::metadataGroupsAreWrittenOnce_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("ext");
    QTest::newRow("jpeg") << Type::JPEG << "jpg";
    QTest::newRow("png") << Type::PNG << "png";
    QTest::newRow("tiff") << Type::TIFF << "tiff";
    QTest::newRow("jpeg2000") << Type::JPEG2000 << "jp2";
    QTest::newRow("psd") << Type::PSD << "psd";
}

void TestImageDestination::metadataGroupsAreWrittenOnce() {
    QFETCH(QString, type);
    QFETCH(QString, ext);
    const Image image(testutil::gradient(24, 16, false), ColorSpace());
    // Without groups the output carries no Exif at all.
    const QString bare = dir_.filePath("bare." + ext);
    QVERIFY(writeImage(bare, type, image, dpiProps(300)));
    // The search is limited to the Exif.Photo group, because density tags can appear elsewhere, as
    // in a TIFF's own directory, and are expected there.
    const QString bareTags = QString::fromUtf8(run("exiv2", {"-pa", "-g", "Exif.Photo", bare}));
    QVERIFY2(bareTags.isEmpty(), qPrintable(bareTags));

    DictionaryRef props = dpiProps(300);
    DictionaryRef exif = Dictionary::create();
    exif->setValue(Key::ExifDateTimeOriginal, "2014:03:05 15:04:05");
    props->setChild(Key::ExifDictionary, exif);
    const QString path = dir_.filePath("meta." + ext);
    QString error;
    QVERIFY2(writeImage(path, type, image, props, &error), qPrintable(error));
    const QString tags = QString::fromUtf8(run("exiv2", {"-pa", "-g", "DateTimeOriginal", path}));
    // The filter keeps tags with DateTimeOriginal in their key, so a second tag holding the same
    // text would raise the count to 2.
    QCOMPARE(tags.count("2014:03:05 15:04:05"), 1);
    if (type == Type::PNG) {
        // One Exif chunk, not a second copy as a text chunk.
        const QString chunks = QString::fromUtf8(run("exiv2", {"-pS", path}));
        // The four chunk types are added up, so an eXIf chunk accompanied by a zTXt copy would
        // give 2, and a lost Exif block 0.
        QCOMPARE(chunks.count("eXIf") + chunks.count("zTXt") + chunks.count("tEXt") + chunks.count("iTXt"),
                 1);
    }
}

QTEST_GUILESS_MAIN(TestImageDestination)
#include "test_imagedestination.moc"
