// Camera RAW, icons and planar TIFF: recognised by content, decoded to the pictures they hold,
// damaged files failing alone with a reason.
#include "imaging/RawFixtures.h"
#include "imaging/SourceFixtures.h"

#include "imaging/ColorSpace.h"
#include "imaging/ImageSource.h"
#include "imaging/PropertyKeys.h"
#include "imaging/UprightDecode.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

using namespace imaging;
using platform::DictionaryRef;

namespace {

// Largest difference between two images of equal size and bands.
double maxDifference(const vips::VImage& a, const vips::VImage& b) {
    // Both sides are cast to int first, so the subtraction is signed and 16-bit samples fit. max()
    // runs over every pixel and band, so 0.0 means the samples are identical, alpha included.
    return (a.cast(VIPS_FORMAT_INT) - b.cast(VIPS_FORMAT_INT)).abs().max();
}

} // namespace

// Each test builds its files when it runs, from fixtures and the tools exiv2, convert and tiffcp,
// then opens them through ImageSource. A slot ending in _data fills the rows for the slot of the
// same name. The tests share one temporary folder for the whole run, so a file name used twice is
// overwritten, and error messages are matched against the name a test chose.
class TestFormats : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Only forms a path in the shared folder; nothing is created or checked here.
    QString file(const QString& name) const { return dir.filePath(name); }

    // Returns the path of the written DNG, or an empty string when writing or tagging failed.
    // QVERIFY returns without a value and so cannot be used in a function that yields a string;
    // callers check isEmpty() instead.
    QString dng(const QString& name, const fixtures::CfaDng& spec, bool withExif = true) {
        const QString path = file(name);
        if (!spec.write(path)) return {};
        // The test is for a null result, not an empty one, because exiv2 prints nothing when a
        // change succeeds. The aperture is given as a rational: 28/10 is f/2.8.
        if (withExif && fixtures::run("exiv2", {"-M", "set Exif.Photo.DateTimeOriginal 2023:07:14 09:30:00",
                                                "-M", "set Exif.Photo.FNumber 28/10", "-M",
                                                "set Exif.Photo.ISOSpeedRatings 200", path})
                            .isNull())
            return {};
        return path;
    }

private Q_SLOTS:
    // Runs once before the other slots. vips has to be started before a fixture or a reader makes
    // its first image.
    void initTestCase() {
        QVERIFY(dir.isValid());
        ensureVips();
    }

    // Orientation 6 is a quarter turn, so width and height would trade places if the decode
    // applied it. QSize() is an invalid size and stands for no preview.
    void dngDecodesWithTheCameraColours_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("preview");
        QTest::newRow("upright") << 1 << QSize();
        QTest::newRow("turned, with a preview") << 6 << QSize(16, 12);
    }
    void dngDecodesWithTheCameraColours() {
        QFETCH(int, orientation);
        QFETCH(QSize, preview);
        fixtures::CfaDng spec;
        spec.orientation = orientation;
        spec.preview = preview;
        // The orientation in the name keeps the two rows from writing the same file.
        const QString path = dng(QStringLiteral("camera-%1.dng").arg(orientation), spec);
        QVERIFY(!path.isEmpty());
        QVERIFY(isPictureFile(path));

        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QCOMPARE(src.typeIdentifier(), Type::DNG);
        QCOMPARE(src.count(), 1);
        const DictionaryRef p = src.propertiesAtIndex(0);
        QVERIFY(p);
        // The size as decoded, before the Orientation: the mosaic's, not the preview's.
        QCOMPARE(p->value(Key::PixelWidth).toInt(), spec.width);
        QCOMPARE(p->value(Key::PixelHeight).toInt(), spec.height);
        // The depth reported is the 16 bits of the RAW data, although the patches further down are
        // compared with 8-bit values.
        QCOMPARE(p->value(Key::Depth).toInt(), 16);
        QCOMPARE(p->value(Key::ColorModel).toString(), Key::ColorModelRGB);
        QVERIFY2(p->value(Key::ProfileName).toString().startsWith(QLatin1String("sRGB")),
                 qPrintable(p->value(Key::ProfileName).toString()));
        // The orientation is reported both at the top level and in the TIFF group, and the two
        // have to agree. The pixels stay unturned, so a caller still has to apply it.
        QCOMPARE(p->value(Key::Orientation).toInt(), orientation);
        QCOMPARE(p->child(Key::TIFFDictionary)->value(Key::Orientation).toInt(), orientation);
        QCOMPARE(p->child(Key::TIFFDictionary)->value(QStringLiteral("Make")).toString(), spec.make);
        // This is the date dng() set through exiv2, so it shows that the Exif of a RAW file
        // reaches the properties.
        QCOMPARE(p->child(Key::ExifDictionary)->value(Key::ExifDateTimeOriginal).toString(),
                 QStringLiteral("2023:07:14 09:30:00"));
        QVERIFY(p->child(Key::DNGDictionary));

        QString err;
        const auto im = src.createImageAtIndex(0, &err);
        QVERIFY2(im, qPrintable(err));
        QCOMPARE(im->width(), spec.width);
        QCOMPARE(im->height(), spec.height);
        QVERIFY(im->colorSpace().name().startsWith(QLatin1String("sRGB")));
        // Patch centres: white balance, matrix, black and white level and the sRGB curve all
        // have to be right for these.
        for (int q = 0; q < 4; ++q) {
            // The four patches form a 2 x 2 grid: q % 2 is the column and q / 2 the row. At 64 x
            // 48, patch 3 is sampled at x = 32 + 16 = 48 and y = 24 + 12 = 36. Centres are used
            // because demosaicing mixes neighbouring colours along the patch edges.
            const int x = (q % 2) * spec.width / 2 + spec.width / 4,
                      y = (q / 2) * spec.height / 2 + spec.height / 4;
            const auto want = fixtures::CfaDng::expected8(spec.patches[q]);
            const auto got = fixtures::rgbAt(im->pixels(), x, y);
            QVERIFY2(fixtures::near(got, want, 3),
                     qPrintable(QStringLiteral("patch %1: %2, expected %3")
                                    .arg(q)
                                    .arg(fixtures::rgbText(got), fixtures::rgbText(want))));
        }
    }

    // The reduced decode takes the embedded preview when it is large enough, else LibRaw's
    // half-size decode, else the full picture; the file's own size stays known.
    void dngReducedDecode_data() {
        // The sizes step through the three choices. The 16 x 12 preview covers 8 x 6; 20 x 15 is
        // beyond the preview but within half of 64 x 48; 40 x 30 is beyond the 32 x 24 half-size
        // picture, so only the full decode is left.
        QTest::addColumn<QSize>("atLeast");
        QTest::addColumn<QSize>("decoded");
        QTest::addColumn<bool>("isPreview");
        QTest::newRow("preview") << QSize(8, 6) << QSize(16, 12) << true;
        QTest::newRow("half size") << QSize(20, 15) << QSize(32, 24) << false;
        QTest::newRow("full size") << QSize(40, 30) << QSize(64, 48) << false;
    }
    void dngReducedDecode() {
        QFETCH(QSize, atLeast);
        QFETCH(QSize, decoded);
        QFETCH(bool, isPreview);
        fixtures::CfaDng spec;
        spec.preview = QSize(16, 12);
        // No Exif is needed here, as only sizes and colours are compared. The rows share one file
        // name, and each writes the file again.
        const QString path = dng(QStringLiteral("reduced.dng"), spec, false);
        QVERIFY(!path.isEmpty());
        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QString err;
        const auto im = src.createReducedImageAtIndex(0, atLeast.width(), atLeast.height(), &err);
        QVERIFY2(im, qPrintable(err));
        QCOMPARE(QSize(im->width(), im->height()), decoded);
        // The decoded picture may be smaller than the file's, yet it must still report the full 64
        // x 48, whichever source it came from.
        QCOMPARE(sourcePixelSize(*im), QSize(spec.width, spec.height));
        // A quarter of the way in lies inside the first patch at either sensor scale: (8, 6) in
        // the half-size picture, (16, 12) in the full one.
        const auto corner = fixtures::rgbAt(im->pixels(), im->width() / 4, im->height() / 4);
        // The preview is expected to be magenta and a sensor decode to show the first patch, so
        // the colour tells which source was used, not only the size.
        const auto want =
            isPreview ? std::array<int, 3>{255, 0, 255} : fixtures::CfaDng::expected8(spec.patches[0]);
        QVERIFY2(fixtures::near(corner, want, 3), qPrintable(fixtures::rgbText(corner)));
    }

    // Turned upright, a reduced RAW picture still knows its upright size in the file.
    void turnedDngReducedUpright() {
        fixtures::CfaDng spec;
        spec.orientation = 6;
        spec.preview = QSize(16, 12);
        const QString path = dng(QStringLiteral("turned.dng"), spec, false);
        QVERIFY(!path.isEmpty());
        // The sizes asked for are upright ones. Turned, the 16 x 12 preview is 12 x 16 and covers
        // 10 x 14, while 20 x 30 needs at least the half-size decode, 24 x 32 once turned.
        for (const QSize& atLeast : {QSize(10, 14), QSize(20, 30)}) {
            QString err;
            const auto pic = loadUpright(path, atLeast, &err);
            QVERIFY2(pic, qPrintable(err));
            QCOMPARE(pic->orientation, 6);
            QVERIFY(pic->image.width() >= atLeast.width() && pic->image.height() >= atLeast.height());
            // The stored picture is wider than high, so a portrait result shows that the turn was
            // really applied to the pixels.
            QVERIFY(pic->image.height() > pic->image.width());
            // The size in the file is given with its sides swapped as well: 48 x 64 for a 64 x 48
            // mosaic.
            QCOMPARE(pic->size, QSize(spec.height, spec.width));
        }
    }

    // A cut-off file, a file that claims a sensor it cannot hold, a file with only a RAW
    // signature: each fails with a reason, without taking memory for the claimed size.
    void damagedRawFailsWithAReason_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        fixtures::CfaDng spec;
        // Through exiv2, which puts the directories first as cameras do.
        const QString whole = dng(QStringLiteral("whole.dng"), spec);
        // A failure here leaves the data slot before any row is added.
        QVERIFY(!whole.isEmpty());
        const QByteArray full = fixtures::readBytes(whole);
        // With the directories at the front, dropping the last 2000 bytes shortens the pixel data
        // and leaves the tags readable. Keeping just 600 bytes takes nearly everything after the
        // header.
        QTest::newRow("DNG cut in its mosaic") << "cut.dng" << full.left(full.size() - 2000);
        QTest::newRow("DNG cut after its header") << "header.dng" << full.left(600);
        // The name ends in .jpg on purpose: the content carries the RAF signature, so recognition
        // cannot lean on the extension.
        QTest::newRow("RAF signature only")
            << "fuji.jpg" << QByteArray("FUJIFILMCCD-RAW 0201FF383501").leftJustified(600, '\0');
        // The length 24 is explicit because the data starts with a NUL, where a plain C string
        // would end at once. The literal is split because f and c are hex digits: "\x18f" would be
        // read as one escape. The first four bytes give the box size, 0x18 = 24, which is the
        // length of this ftyp box.
        QTest::newRow("CR3 signature only") << "canon.cr3"
                                            << QByteArray("\0\0\0\x18"
                                                          "ftypcrx \0\0\0\x01"
                                                          "crx isom",
                                                          24)
                                                   .leftJustified(600, '\0');
        // As above, the literal holds NULs, so its length is passed: 2 + 4 + 8 = 14 bytes, then
        // padding up to 600.
        QTest::newRow("CRW signature only")
            << "canon.crw" << QByteArray("II\x1a\0\0\0HEAPCCDR", 14).leftJustified(600, '\0');
        QTest::newRow("ORF signature only")
            << "oly.orf" << QByteArray("IIRO\x08\0\0\0", 8).leftJustified(600, '\0');
        QTest::newRow("RW2 signature only")
            << "pana.rw2" << QByteArray("IIU\0\x08\0\0\0", 8).leftJustified(600, '\0');
        QTest::newRow("CR2 signature only")
            << "canon.cr2" << QByteArray("II*\0\x10\0\0\0CR\x02\0", 12).leftJustified(600, '\0');

        // The claims come to 400 million and 100 million pixels, while the file stores 64 x 48 =
        // 3072 of them.
        for (const auto& [w, h] : {std::pair{20000, 20000}, std::pair{10000, 10000}}) {
            fixtures::CfaDng huge = spec;
            huge.width = w;
            huge.height = h;
            // Only the first rows are stored: the header's claim is what is tested.
            const QString hugePath = file(QStringLiteral("huge-%1.dng").arg(w));
            // The patched file only serves to obtain the bytes. The test writes them again under
            // the claims- name, which is the one its error message has to contain.
            QVERIFY(writeClaimingSize(hugePath, huge));
            QTest::newRow(qPrintable(QStringLiteral("DNG claiming %1 x %2").arg(w).arg(h)))
                << QStringLiteral("claims-%1.dng").arg(w) << fixtures::readBytes(hugePath);
        }
    }
    void damagedRawFailsWithAReason() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = file(name);
        QVERIFY(fixtures::writeBytes(path, bytes));
        ImageSource src(path);
        QString err;
        // A damaged file may be refused at either stage. If it opens, it must have been recognised
        // as RAW and the decode must fail; if not, the reason comes from the source itself. Both
        // ways end with a text in err for the shared checks below.
        if (src.isValid()) {
            QCOMPARE(src.typeIdentifier().contains(QLatin1String("raw")), true);
            const auto im = src.createImageAtIndex(0, &err);
            QVERIFY(!im);
        } else {
            err = src.error();
        }
        QVERIFY2(err.contains(name), qPrintable(err));
        // For "cut.dng", 7 characters long, the message must exceed 19, so the bare name does not
        // pass.
        QVERIFY2(err.size() > name.size() + 12, qPrintable(err)); // the name and a reason
        // Reading must leave the file as it was, even when the decode fails.
        QCOMPARE(fixtures::readBytes(path), bytes);
    }

    // A TIFF that only names a camera maker is a TIFF, read by vips as before.
    void makerTiffStaysATiff() {
        const QString path = file(QStringLiteral("scan.tif"));
        fixtures::gradient(40, 30).tiffsave(path.toUtf8().constData());
        // Several RAW formats are TIFF files inside and name their maker in this same tag, so the
        // maker alone must not send a file to the RAW reader.
        QVERIFY(!fixtures::run("exiv2", {"-M", "set Exif.Image.Make NIKON CORPORATION", path}).isNull());
        QVERIFY(isPictureFile(path));
        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QCOMPARE(src.typeIdentifier(), Type::TIFF);
        QVERIFY(src.createImageAtIndex(0));
    }

    // An icon holds several sizes; the largest one is the picture, wherever it stands in the
    // file, whether stored as a bitmap or as PNG (as 256-pixel entries are).
    void iconGivesItsLargestImage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("small");
        QTest::addColumn<QSize>("large");
        QTest::addColumn<bool>("largeFirst");
        QTest::addColumn<bool>("cursor");
        // In an icon directory a side of 256 is stored as 0, because the field is one byte. The
        // PNG row therefore also checks that 0 is not taken for the smallest size: 256 has to win
        // over 32.
        QTest::newRow("bitmaps") << "two.ico" << QSize(16, 16) << QSize(48, 48) << false << false;
        QTest::newRow("largest first") << "first.ico" << QSize(16, 16) << QSize(32, 32) << true << false;
        QTest::newRow("PNG entry") << "png.ico" << QSize(32, 32) << QSize(256, 256) << false << false;
        QTest::newRow("cursor") << "arrow.cur" << QSize(16, 16) << QSize(32, 32) << false << true;
    }
    void iconGivesItsLargestImage() {
        QFETCH(QString, name);
        QFETCH(QSize, small);
        QFETCH(QSize, large);
        QFETCH(bool, largeFirst);
        QFETCH(bool, cursor);
        // The small image flat red; the large one a gradient with a half-transparent band.
        const QString smallPng = file(QStringLiteral("small.png")),
                      largePng = file(QStringLiteral("large.png"));
        // linear() adds 255, 0 and 0 to three black bands and gives floats, hence the cast back to
        // bytes. The added fourth band of 255 makes the image opaque.
        vips::VImage flat =
            vips::VImage::black(small.width(), small.height(), vips::VImage::option()->set("bands", 3))
                .linear({1, 1, 1}, {255, 0, 0})
                .cast(VIPS_FORMAT_UCHAR)
                .bandjoin_const({255});
        flat.pngsave(smallPng.toUtf8().constData());
        vips::VImage grad = fixtures::gradient(large.width(), large.height());
        // Band 1 of xyz() is the row number. For a height of 48, rows 0 to 23 get alpha 255 and
        // rows 24 to 47 get 128.
        vips::VImage alpha = (vips::VImage::xyz(large.width(), large.height())[1] < large.height() / 2)
                                 .ifthenelse(255, 128)
                                 .cast(VIPS_FORMAT_UCHAR);
        vips::VImage rgba = grad.bandjoin(alpha);
        rgba.pngsave(largePng.toUtf8().constData());
        const QString path = file(name);
        // A cursor is first made as an icon under another name, then patched and written to path.
        // The other rows let convert write path directly.
        const QString out = cursor ? file(QStringLiteral("made.ico")) : path;
        // convert stores the entries in the order of its arguments, so this decides whether the
        // largest image comes first.
        QStringList args = largeFirst ? QStringList{largePng, smallPng} : QStringList{smallPng, largePng};
        QVERIFY(!fixtures::run(QStringLiteral("convert"), args << out).isNull());
        if (cursor) {
            QByteArray bytes = fixtures::readBytes(out);
            bytes[2] = 2; // a cursor: the same directory, hot spots where an icon keeps planes and depth
            // The header takes 6 bytes and each directory entry 16. Offsets 4 and 6 in an entry
            // are little-endian 16-bit words, so both entries get the hot spot (3, 5); for the
            // second one the bytes start at 6 + 16 + 4 = 26. Read as planes and depth, these
            // values would make no sense.
            for (int i = 0; i < 2; ++i) {
                bytes[6 + i * 16 + 4] = 3;
                bytes[6 + i * 16 + 5] = 0;
                bytes[6 + i * 16 + 6] = 5;
                bytes[6 + i * 16 + 7] = 0;
            }
            QVERIFY(fixtures::writeBytes(path, bytes));
        }

        QVERIFY(isPictureFile(path));
        ImageSource src(path);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QCOMPARE(src.typeIdentifier(), cursor ? Type::CUR : Type::ICO);
        const DictionaryRef p = src.propertiesAtIndex(0);
        QCOMPARE(QSize(p->value(Key::PixelWidth).toInt(), p->value(Key::PixelHeight).toInt()), large);
        QCOMPARE(p->value(Key::HasAlpha).toBool(), true);
        QString err;
        const auto im = src.createImageAtIndex(0, &err);
        QVERIFY2(im, qPrintable(err));
        QCOMPARE(QSize(im->width(), im->height()), large);
        QCOMPARE(im->bands(), 4);
        // An exact match also shows that the alpha was kept as stored: a decode that relied on a
        // one-bit mask could not give back 128.
        QCOMPARE(maxDifference(im->pixels(), rgba), 0.0);
    }

    // Two kinds of damage fail at different stages: a directory that points outside the file stops
    // the opening, while one that fits the file but not the bitmap stops only the decode.
    void damagedIconFailsWithAReason() {
        const QString made = file(QStringLiteral("whole.ico"));
        QVERIFY(!fixtures::run(QStringLiteral("convert"), {"-size", "32x32", "gradient:red-blue", made})
                     .isNull());
        const QByteArray whole = fixtures::readBytes(made);
        const QString path = file(QStringLiteral("cut.ico"));
        QVERIFY(fixtures::writeBytes(path, whole.left(whole.size() / 2)));
        // The directory points past the end: no icon at all.
        QVERIFY(!isPictureFile(path));
        ImageSource src(path);
        QVERIFY(!src.isValid());
        QVERIFY2(src.error().contains(QLatin1String("cut.ico")), qPrintable(src.error()));
        // The directory says the bitmap is far shorter than its pixels need.
        QByteArray lying = whole;
        // The first entry's byte count sits 8 bytes into it, at offset 14. Of 200 bytes a 40-byte
        // bitmap header leaves 160, while 32 x 32 pixels need 128 for the mask and at least 128
        // for the colours, so the length is too short at any depth.
        qToLittleEndian<quint32>(200, lying.data() + 6 + 8);
        QVERIFY(fixtures::writeBytes(path, lying));
        ImageSource bad(path);
        // The shortened entry still lies within the file, so opening succeeds and the fault has to
        // be found by the decode.
        QVERIFY2(bad.isValid(), qPrintable(bad.error()));
        QString err;
        QVERIFY(!bad.createImageAtIndex(0, &err));
        QVERIFY2(err.contains(QLatin1String("cut.ico")) && err.size() > 30, qPrintable(err));
    }

    // Tiles with one plane per sample decode to exactly what the same picture stored
    // contiguously decodes to: depth, alpha, CMYK and the profile kept.
    void planarTiffEqualsItsContiguousTwin_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("RGB") << "rgb";
        QTest::newRow("CMYK") << "cmyk";
        QTest::newRow("grey and alpha") << "greya";
        QTest::newRow("16-bit RGBA with a profile, LZW") << "rgba16";
    }
    void planarTiffEqualsItsContiguousTwin() {
        QFETCH(QString, kind);
        // Neither side is a multiple of the 16-pixel tile: 70 needs five tiles across and 45 three
        // down, with the last ones partly padding. A reader that fails to trim them would differ
        // from the twin.
        vips::VImage im = fixtures::gradient(70, 45, kind == "greya" ? 1 : 3);
        // The alpha is the inverse of the grey, so exchanged or repeated planes cannot go
        // unnoticed.
        if (kind == "greya") im = im.bandjoin(fixtures::gradient(70, 45, 1).invert());
        // copy() only changes the label: the four gradient bands are taken as ink values and no
        // colour conversion takes place.
        if (kind == "cmyk")
            im = fixtures::gradient(70, 45, 4).copy(
                vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK));
        // Multiplying by 257 repeats a byte in both halves, 0x12 becoming 0x1212, so the low byte
        // alone would carry nothing new. Adding three times the column changes it by up to 207;
        // sums above 65535 are clipped by the cast.
        if (kind == "rgba16") {
            // Every 16-bit value distinct from its neighbours' high bytes: depth loss would show.
            vips::VImage wide =
                (fixtures::gradient(70, 45, 4).cast(VIPS_FORMAT_USHORT) * 257 +
                 vips::VImage::xyz(70, 45)[0] * 3)
                    .cast(VIPS_FORMAT_USHORT)
                    .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
            im = fixtures::withProfile(wide, ColorSpace::genericRGB().icc());
        }
        const QString twin = file(kind + QStringLiteral("-contig.tif"));
        const QString planar = file(kind + QStringLiteral("-planar.tif"));
        im.tiffsave(twin.toUtf8().constData());
        if (kind == "rgba16") {
            // tiffcp splits planes of 8-bit samples only.
            QVERIFY(writePlanarTiled(planar, im));
        } else {
            // tiffcp rewrites the twin with one plane per sample in 16 x 16 tiles, so both files
            // hold the same samples and only the layout differs.
            QVERIFY(!fixtures::run(QStringLiteral("tiffcp"),
                                   {"-p", "separate", "-t", "-w", "16", "-l", "16", twin, planar})
                         .isNull());
        }

        QVERIFY(isPictureFile(planar));
        ImageSource a(twin), b(planar);
        QVERIFY2(a.isValid(), qPrintable(a.error()));
        QVERIFY2(b.isValid(), qPrintable(b.error()));
        QCOMPARE(b.typeIdentifier(), Type::TIFF);
        QString err;
        const auto ia = a.createImageAtIndex(0, &err);
        QVERIFY2(ia, qPrintable(err));
        const auto ib = b.createImageAtIndex(0, &err);
        QVERIFY2(ib, qPrintable(err));
        // The bands are compared before the pixels because vips stretches a one-band image to
        // match a wider one in arithmetic, and a lost band could otherwise go unseen.
        QCOMPARE(ib->bands(), ia->bands());
        QCOMPARE(ib->pixels().interpretation(), ia->pixels().interpretation());
        QCOMPARE(ib->colorSpace().icc(), ia->colorSpace().icc());
        QCOMPARE(maxDifference(ib->pixels(), ia->pixels()), 0.0);
        QCOMPARE(b.propertiesAtIndex(0)->value(Key::ColorModel),
                 a.propertiesAtIndex(0)->value(Key::ColorModel));
        QCOMPARE(b.propertiesAtIndex(0)->value(Key::Depth), a.propertiesAtIndex(0)->value(Key::Depth));
    }

    void damagedPlanarTiffFailsWithAReason() {
        const QString twin = file(QStringLiteral("cut-contig.tif")),
                      planar = file(QStringLiteral("cut-planar.tif"));
        fixtures::gradient(64, 64).tiffsave(twin.toUtf8().constData());
        // The LZW compression matters: in uncompressed tiles the overwritten bytes would simply be
        // other valid samples, and there would be nothing to fail on.
        QVERIFY(!fixtures::run(QStringLiteral("tiffcp"),
                               {"-p", "separate", "-t", "-w", "16", "-l", "16", "-c", "lzw", twin, planar})
                     .isNull());
        // The second quarter of the file is overwritten: bytes 1000 to 1999 of a 4000-byte file.
        QByteArray bytes = fixtures::readBytes(planar);
        // Garble the middle of the tile data; the directory at the end stays.
        for (int i = bytes.size() / 4; i < bytes.size() / 2; ++i)
            bytes[i] = char(0xFF);
        QVERIFY(fixtures::writeBytes(planar, bytes));
        ImageSource src(planar);
        QVERIFY2(src.isValid(), qPrintable(src.error()));
        QString err;
        // No picture may come back at all, not even one with the intact tiles filled in.
        QVERIFY(!src.createImageAtIndex(0, &err));
        QVERIFY2(err.contains(QLatin1String("cut-planar.tif")) && err.size() > 40, qPrintable(err));
    }

    // The readers keep nothing between calls: files decode side by side on several threads.
    void decodesSideBySide() {
        fixtures::CfaDng spec;
        const QString raw = dng(QStringLiteral("threads.dng"), spec, false);
        QVERIFY(!raw.isEmpty());
        const QString ico = file(QStringLiteral("threads.ico"));
        QVERIFY(
            !fixtures::run(QStringLiteral("convert"), {"-size", "48x48", "gradient:red-blue", ico}).isNull());
        const QString contiguous = file(QStringLiteral("threads-contig.tif")),
                      planar = file(QStringLiteral("threads.tif"));
        fixtures::gradient(64, 64).tiffsave(contiguous.toUtf8().constData());
        QVERIFY(!fixtures::run(QStringLiteral("tiffcp"),
                               {"-p", "separate", "-t", "-w", "16", "-l", "16", contiguous, planar})
                     .isNull());
        const QString files[] = {raw, ico, planar};
        // The threads only count failures. A QVERIFY inside the lambda would leave just the
        // lambda, so the verdict is given on the main thread after the joins.
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        // Six threads decode four files each. With (t + i) % 3, thread 0 takes files 0, 1, 2, 0
        // and thread 1 takes 1, 2, 0, 1, so different formats and the same file are both read at
        // once. t is captured by value because the loop goes on changing it.
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 4; ++i) {
                    ImageSource src(files[(t + i) % 3]);
                    if (!src.isValid() || !src.createImageAtIndex(0)) ++failures;
                }
            });
        // The threads use files and failures by reference, so they have to end before the count is
        // read and those locals go away.
        for (auto& t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
    }

private:
    // A 16-bit RGB(A) picture as 16 x 16 tiles, one plane per sample, LZW-compressed, with its profile.
    static bool writePlanarTiled(const QString& path, const vips::VImage& im) {
        TIFF* tif = TIFFOpen(path.toLocal8Bit().constData(), "w");
        if (!tif) return false;
        const int w = im.width(), h = im.height(), spp = im.bands(), tile = 16;
        // TIFFSetField takes variable arguments and the compiler cannot convert them, so each
        // value is cast to the type its tag expects.
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_SEPARATE));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, uint32_t(tile));
        TIFFSetField(tif, TIFFTAG_TILELENGTH, uint32_t(tile));
        // Marks the fourth sample as straight alpha; without this tag its meaning would be left
        // open to the reader.
        if (spp == 4) {
            const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
        }
        size_t len = 0;
        const void* icc = nullptr;
        // The call returns 0 when the image has a profile; otherwise the tag is left out. The blob
        // still belongs to the image and is not freed here.
        if (!vips_image_get_blob(im.get_image(), VIPS_META_ICC_NAME, &icc, &len))
            TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(len), icc);
        bool ok = true;
        size_t size = 0;
        // vips hands over a buffer allocated with GLib, so it is released with g_free. Its samples
        // are interleaved: all bands of one pixel, then the next pixel.
        std::unique_ptr<void, decltype(&g_free)> data(im.write_to_memory(&size), &g_free);
        const auto* px = static_cast<const uint16_t*>(data.get());
        std::vector<uint16_t> buf(size_t(tile) * tile);
        for (int s = 0; s < spp; ++s)
            for (int y = 0; y < h; y += tile)
                for (int x = 0; x < w; x += tile) {
                    // Clears what the previous tile left, so the padding of tiles on the right and
                    // bottom edges is zero.
                    std::fill(buf.begin(), buf.end(), 0);
                    // Picks sample s out of the interleaved pixels and stops at the picture's
                    // edge. With four bands, sample 2 of pixel (17, 0) is px[17 * 4 + 2] = px[70]
                    // and lands in buf[1] of the tile starting at x = 16.
                    for (int r = 0; r < tile && y + r < h; ++r)
                        for (int c = 0; c < tile && x + c < w; ++c)
                            buf[size_t(r) * tile + c] = px[(size_t(y + r) * w + x + c) * spp + s];
                    // After a failed write, ok stays false and the remaining tiles are skipped.
                    // The 0 is the depth coordinate, unused in a flat image; s selects the plane.
                    ok = ok && TIFFWriteTile(tif, buf.data(), uint32_t(x), uint32_t(y), 0, tsample_t(s)) >= 0;
                }
        ok = ok && TIFFWriteDirectory(tif);
        // The handle is closed whether or not the writes succeeded.
        TIFFClose(tif);
        return ok;
    }

    // A DNG whose header claims the spec's size while it stores a few rows only.
    static bool writeClaimingSize(const QString& path, const fixtures::CfaDng& spec) {
        // The copy keeps every other setting of the spec, so apart from the claimed size the file
        // is an ordinary DNG.
        fixtures::CfaDng small = spec;
        small.width = 64;
        small.height = 48;
        if (!small.write(path)) return false;
        // Patch ImageWidth (256) and ImageLength (257) in IFD0 (little-endian, LONG or SHORT).
        QByteArray bytes = fixtures::readBytes(path);
        // A TIFF header holds the offset of its first directory at byte 4. The directory starts
        // with a 16-bit count, followed by entries of 12 bytes each.
        const quint32 ifd = qFromLittleEndian<quint32>(bytes.constData() + 4);
        const int count = qFromLittleEndian<quint16>(bytes.constData() + ifd);
        for (int i = 0; i < count; ++i) {
            char* e = bytes.data() + ifd + 2 + i * 12;
            const quint16 tag = qFromLittleEndian<quint16>(e), type = qFromLittleEndian<quint16>(e + 2);
            // Zero means that the entry is neither width nor height and is left alone.
            const quint32 v = tag == 256 ? quint32(spec.width) : tag == 257 ? quint32(spec.height) : 0;
            if (!v) continue;
            // An entry holds tag, type, count and value, so the value starts at byte 8. Type 3 is
            // a 16-bit SHORT: 20000 fits, and anything above 65535 is capped instead of wrapping
            // to a small size.
            if (type == 3) {
                qToLittleEndian<quint16>(quint16(std::min<quint32>(v, 65535)), e + 8);
            } else {
                qToLittleEndian<quint32>(v, e + 8);
            }
        }
        return fixtures::writeBytes(path, bytes);
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "test_formats.moc"
