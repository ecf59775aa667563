/*
 * Writes property dictionaries into real image files and checks what arrived, with the exiv2
 * command-line tool and by reading the files back. One path calls metadata::write on a finished
 * file and metadata::readInto on the result; the other copies a picture from ImageSource to
 * ImageDestination with its metadata and a dictionary. Where pixels are compared, a copy made
 * before the write is the reference. The tests share one temporary directory, so a new case needs
 * file names of its own.
 */
#include "imaging/SourceFixtures.h"

#include "imaging/ImageDestination.h"
#include "imaging/ImageSource.h"
#include "imaging/Metadata.h"
#include "imaging/PropertyKeys.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace imaging;
using platform::Dictionary;
using platform::DictionaryRef;

class TestMetadata : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }

    // With -pa exiv2 prints one line per tag: key, type, count and value. The regular expressions
    // in the tests match those columns, so a count or a type that changes fails them as well as a
    // wrong value.
    static QString exivTags(const QString& path) {
        return QString::fromUtf8(fixtures::run(QStringLiteral("exiv2"), {QStringLiteral("-pa"), path}));
    }
    // The largest difference in any band of any pixel, so 0 means identical pictures. Shapes are
    // compared first, because vips would stretch a one-band or smaller image to fit the other and
    // give a number that means nothing; 1e9 is far above any real difference.
    static double pixelDifference(const QString& a, const QString& b) {
        const vips::VImage ia = vips::VImage::new_from_file(a.toUtf8().constData());
        const vips::VImage ib = vips::VImage::new_from_file(b.toUtf8().constData());
        if (ia.width() != ib.width() || ia.height() != ib.height() || ia.bands() != ib.bands()) return 1e9;
        return (ia - ib).abs().max();
    }
    // Builds a new tree on every call, so a test may change its copy. The values are repeated as
    // literals in writesEveryMetadataFormat and have to be changed there too.
    static DictionaryRef groups() {
        auto props = Dictionary::create();
        auto exif = Dictionary::create();
        exif->setValue(Key::ExifDateTimeOriginal, QStringLiteral("2021:06:07 08:09:10"));
        exif->setValue(QStringLiteral("ISOSpeedRatings"), QVariantList{400});
        // 0.004 is 1/250, so a rational can hold it without loss.
        exif->setValue(QStringLiteral("ExposureTime"), 0.004);
        exif->setValue(QStringLiteral("ExifVersion"), QVariantList{2, 3, 1});
        exif->setValue(QStringLiteral("UserComment"), QStringLiteral("at the harbour"));
        exif->setValue(QStringLiteral("PixelXDimension"), 4000); // the source's size, not the file's
        props->setChild(Key::ExifDictionary, exif);
        auto tiff = Dictionary::create();
        tiff->setValue(QStringLiteral("Make"), QStringLiteral("Vantrell Cam"));
        // 72.5 is not whole: a writer that rounded the resolution would fail the read-back.
        tiff->setValue(Key::TIFFXResolution, 72.5);
        tiff->setValue(Key::TIFFYResolution, 72.5);
        tiff->setValue(Key::TIFFResolutionUnit, 2);
        tiff->setValue(QStringLiteral("Compression"), 99); // structural: never written
        props->setChild(Key::TIFFDictionary, tiff);
        auto gps = Dictionary::create();
        // Coordinates are positive degrees and the Ref entry names the hemisphere. 0.7223 degrees
        // is 43.338 minutes, which is why the exiv2 output is searched for "38deg 43".
        gps->setValue(QStringLiteral("Latitude"), 38.7223);
        gps->setValue(QStringLiteral("LatitudeRef"), QStringLiteral("N"));
        gps->setValue(QStringLiteral("Longitude"), 9.1393);
        gps->setValue(QStringLiteral("LongitudeRef"), QStringLiteral("W"));
        gps->setValue(QStringLiteral("Altitude"), 12.5);
        gps->setValue(QStringLiteral("TimeStamp"), QStringLiteral("13:45:30"));
        gps->setValue(QStringLiteral("Version"), QVariantList{2, 2, 0, 0});
        props->setChild(Key::GPSDictionary, gps);
        auto iptc = Dictionary::create();
        // The umlaut and the sharp s show whether the text encoding survives, and two entries show
        // whether a repeated tag keeps its entries and their order.
        iptc->setValue(QStringLiteral("Keywords"),
                       QStringList{QStringLiteral("Größe"), QStringLiteral("quay")});
        iptc->setValue(QStringLiteral("City"), QStringLiteral("Lisboa"));
        iptc->setValue(QStringLiteral("Byline"), QStringLiteral("A. Photographer"));
        props->setChild(Key::IPTCDictionary, iptc);
        return props;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        ensureVips();
    }

    void jpegRoundTripReplacesDateAndDropsGps() {
        const QString path = file("trip.jpg");
        QVERIFY(fixtures::taggedJpeg(path));
        // The copy has to be taken before the write, as metadata::write changes the file in place.
        const QString before = file("before.jpg");
        QVERIFY(QFile::copy(path, before));

        Dictionary props;
        QVERIFY(metadata::readInto(path, props));
        // Without this check the missing GPS tags further down could simply mean that the fixture
        // never had them.
        QVERIFY(props.child(Key::GPSDictionary));
        // The child is edited in place: the new date reaches props without another setChild.
        props.child(Key::ExifDictionary)
            ->setValue(Key::ExifDateTimeOriginal, QStringLiteral("2019:12:31 23:59:58"));
        props.remove(Key::GPSDictionary);
        QString err;
        QVERIFY2(metadata::write(path, Type::JPEG, props, &err), qPrintable(err));

        // The count of 20 is the 19 characters of the date plus the closing NUL that Exif stores.
        const QString tags = exivTags(path);
        QVERIFY2(tags.contains(
                     QRegularExpression("Exif.Photo.DateTimeOriginal\\s+Ascii\\s+20\\s+2019:12:31 23:59:58")),
                 qPrintable(tags));
        QVERIFY2(!tags.contains(QLatin1String("Exif.GPSInfo")), qPrintable(tags));
        // IPTC and the resolution were not touched in the dictionary, so dropping GPS must not
        // take them along.
        QVERIFY(tags.contains(QLatin1String("Iptc.Application2.Keywords")));
        QVERIFY(tags.contains(QLatin1String("Exif.Image.XResolution")));
        // A difference of exactly 0 rules out a lossy recompression of the picture that moved any
        // pixel.
        QCOMPARE(pixelDifference(before, path), 0.0);
    }

    void writesEveryMetadataFormat_data() {
        // The extension in the name picks the vips saver, while the type picks how metadata::write
        // treats the file, so the two columns must agree.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << "w.jpg" << Type::JPEG;
        QTest::newRow("png") << "w.png" << Type::PNG;
        QTest::newRow("tiff") << "w.tif" << Type::TIFF;
        QTest::newRow("jpeg 2000") << "w.jp2" << Type::JPEG2000;
        QTest::newRow("psd") << "w.psd" << Type::PSD;
    }
    void writesEveryMetadataFormat() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        const QString path = file(name);
        const QString plain = file("plain-" + name);
        const vips::VImage g = fixtures::gradient(31, 17);
        if (type == Type::PSD) {
            // The PSD is made from a PNG by the convert tool instead of a vips saver.
            g.pngsave(file("for-psd.png").toUtf8().constData());
            QVERIFY(!fixtures::run("convert", {file("for-psd.png"), path}).isNull());
        } else {
            // A libvips built without a saver, such as the one for JPEG 2000, throws here. That
            // row is skipped with the library's message and does not count as a failure.
            try {
                // Stripping leaves the file without metadata of its own, so the tags found later
                // come from metadata::write.
                g.write_to_file(path.toUtf8().constData(), vips::VImage::option()->set("strip", true));
            } catch (const vips::VError& e) {
                QSKIP(e.what());
            }
        }
        // This untouched copy is what the pixel comparison below is made against.
        QVERIFY(QFile::copy(path, plain));

        QString err;
        QVERIFY2(metadata::write(path, type, *groups(), &err), qPrintable(err));
        const QString tags = exivTags(path);
        QVERIFY2(tags.contains(
                     QRegularExpression("Exif.Photo.DateTimeOriginal\\s+Ascii\\s+20\\s+2021:06:07 08:09:10")),
                 qPrintable(tags));
        QVERIFY2(tags.contains(QRegularExpression("Exif.Image.Make\\s+Ascii\\s+\\d+\\s+Vantrell Cam")),
                 qPrintable(tags));
        QVERIFY2(tags.contains(QRegularExpression("Exif.GPSInfo.GPSLatitude\\s+Rational\\s+3\\s+38deg 43")),
                 qPrintable(tags));
        QVERIFY2(tags.contains(QRegularExpression("Iptc.Application2.City\\s+String\\s+6\\s+Lisboa")),
                 qPrintable(tags));
        // The dictionary says 4000, but the gradient is 31 wide and the tag must tell the file's
        // own width. The word boundary keeps a value such as 310 from passing.
        QVERIFY(tags.contains(QRegularExpression("Exif.Photo.PixelXDimension\\s+\\S+\\s+1\\s+31\\b")));
        // The check is for the value 99 and not for the tag, since a TIFF has a Compression tag of
        // its own.
        QVERIFY(!tags.contains(QRegularExpression("Exif.Image.Compression\\s+Short\\s+1\\s+99")));

        // The pixels are those the saver wrote; an independent reader still opens the file.
        QVERIFY(!fixtures::run("vipsheader", {path}).isNull());
        QCOMPARE(pixelDifference(plain, path), 0.0);

        // And our reader gives the values back as written.
        Dictionary back;
        QVERIFY(metadata::readInto(path, back));
        const DictionaryRef gps = back.child(Key::GPSDictionary);
        QVERIFY(gps);
        // Degrees are stored as three rationals for degrees, minutes and seconds, so the sum may
        // differ slightly from the number that went in.
        QVERIFY(qAbs(gps->lookup("Latitude").toDouble() - 38.7223) < 1e-6);
        QVERIFY(qAbs(gps->lookup("Longitude").toDouble() - 9.1393) < 1e-6);
        QCOMPARE(gps->lookup("LongitudeRef").toString(), QStringLiteral("W"));
        QCOMPARE(gps->lookup("Altitude").toDouble(), 12.5);
        // Exif keeps the time as three rationals; the reader has to join them into the same text
        // again.
        QCOMPARE(gps->lookup("TimeStamp").toString(), QStringLiteral("13:45:30"));
        QCOMPARE(gps->lookup("Version").toList(), (QVariantList{2, 2, 0, 0}));
        const DictionaryRef exif = back.child(Key::ExifDictionary);
        // toList gives an empty list for a plain number, so this also demands that a single speed
        // comes back as a list.
        QCOMPARE(exif->lookup("ISOSpeedRatings").toList(), QVariantList{400});
        QCOMPARE(exif->lookup("ExposureTime").toDouble(), 0.004);
        QCOMPARE(exif->lookup("ExifVersion").toList(), (QVariantList{2, 3, 1}));
        // Exif puts an eight-byte character code in front of the comment text, which must not show
        // up in the value.
        QCOMPARE(exif->lookup("UserComment").toString(), QStringLiteral("at the harbour"));
        // A TIFF's resolution tags belong to its image structure, which the pixel saver wrote.
        if (type != Type::TIFF)
            QCOMPARE(back.child(Key::TIFFDictionary)->value(Key::TIFFXResolution).toDouble(), 72.5);
        QCOMPARE(back.child(Key::IPTCDictionary)->value("Keywords").toStringList(),
                 (QStringList{QStringLiteral("Größe"), QStringLiteral("quay")}));
        // The name went in as a plain string. toStringList makes a one-entry list of a string, so
        // the comparison holds whichever of the two forms the reader returns.
        QCOMPARE(back.child(Key::IPTCDictionary)->value("Byline").toStringList(),
                 QStringList{QStringLiteral("A. Photographer")});
        // A group that was never written must not appear, not even as an empty dictionary.
        QVERIFY(!back.hasKey(Key::DNGDictionary));
    }

    void absentGroupsWriteNothing() {
        const QString path = file("bare.jpg");
        QVERIFY(fixtures::taggedJpeg(path));
        // An empty dictionary is not the same as no change: the fixture arrives with Exif and IPTC
        // tags, and the groups missing from the dictionary are removed from the file.
        QVERIFY(metadata::write(path, Type::JPEG, Dictionary()));
        const QString tags = exivTags(path);
        QVERIFY2(!tags.contains(QLatin1String("Exif.")) && !tags.contains(QLatin1String("Iptc.")),
                 qPrintable(tags));
        Dictionary back;
        // Finding no metadata counts as a successful read that adds nothing.
        QVERIFY(metadata::readInto(path, back));
        QVERIFY(back.isEmpty());
        // The embedded profile is not metadata exiv2 replaces.
        QVERIFY(
            ImageSource(path).propertiesAtIndex(0)->value(Key::ProfileName).toString().startsWith("sRGB"));
    }

    // Written over the source's metadata, the dictionary decides what changes and nothing else
    // does: unchanged values keep their stored encoding (an inexact rational stays as it was),
    // a changed value also reaches its XMP counterparts, a group the dictionary dropped goes from
    // every copy, and without a dictionary everything goes out as it came.
    void dictionaryDecidesTheChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("no properties") << "none";
        QTest::newRow("unchanged") << "same";
        QTest::newRow("new date") << "date";
        QTest::newRow("gps dropped") << "gps";
    }
    void dictionaryDecidesTheChanges() {
        QFETCH(QString, change);
        const QString src = file("decides.jpg");
        // The first row to run makes the source and the later ones reuse it, so no row may write
        // to it. The check also lets a single row run alone.
        if (!QFile::exists(src)) {
            QVERIFY(fixtures::taggedJpeg(src));
            // 6720000/1415 is about 4749.1166 and reduces to 1344000/283. A writer that turned the
            // value into a number and back, or just reduced it, would store other digits. The two
            // XMP entries are the counterparts of the Exif date and latitude.
            QVERIFY(!fixtures::run("exiv2", {"-M", "set Exif.Photo.FocalPlaneXResolution 6720000/1415", "-M",
                                             "set Xmp.exif.DateTimeOriginal 2014-03-05T15:04:05", "-M",
                                             "set Xmp.exif.GPSLatitude 52,30.6N", src})
                         .isNull());
        }
        const ImageSource source(src);
        const auto image = source.createImageAtIndex(0);
        QVERIFY(image);
        // A null dictionary leaves the decision to the source's metadata alone, unlike an empty
        // one, which would drop the groups.
        DictionaryRef props = change == "none" ? nullptr : source.propertiesAtIndex(0);
        if (change == "date")
            props->child(Key::ExifDictionary)
                ->setValue(Key::ExifDateTimeOriginal, QStringLiteral("2019:12:31 23:59:58"));
        if (change == "gps") props->remove(Key::GPSDictionary);
        const QString out = file("decides-" + change + ".jpg");
        ImageDestination dest(out, Type::JPEG);
        dest.addImageAndMetadata(*image, source.metadataAtIndex(0), props);
        QVERIFY2(dest.finalize(), qPrintable(dest.error()));

        const QString tags = exivTags(out);
        // -Pv prints the bare stored value and -K limits it to one key, so the fraction is
        // compared digit by digit in every row.
        QCOMPARE(
            QString::fromUtf8(fixtures::run("exiv2", {"-Pv", "-K", "Exif.Photo.FocalPlaneXResolution", out}))
                .trimmed(),
            QStringLiteral("6720000/1415"));
        // Only the "gps" row expects the position to be gone, and then from Exif and XMP alike.
        const bool gps = change != "gps";
        QCOMPARE(tags.contains(QLatin1String("Exif.GPSInfo.GPSLatitude")), gps);
        QCOMPARE(tags.contains(QLatin1String("Xmp.exif.GPSLatitude")), gps);
        // The "date" row expects the new date in both places, the other rows the date the fixture
        // came with. The Exif count is 20 with its NUL, the XMP count 19 without one.
        const QString date =
            change == "date" ? QStringLiteral("2019:12:31 23:59:58") : QStringLiteral("2014:03:05 15:04:05");
        QVERIFY2(tags.contains(QRegularExpression("Exif.Photo.DateTimeOriginal\\s+Ascii\\s+20\\s+" + date)),
                 qPrintable(tags));
        // (exiv2 shows XMP dates in Exif's form.)
        QVERIFY2(tags.contains(QRegularExpression("Xmp.exif.DateTimeOriginal\\s+XmpText\\s+19\\s+" + date)),
                 qPrintable(tags));
        QVERIFY(tags.contains(QLatin1String("Iptc.Application2.City")));
    }

    // Files whose XMP uses schemas exiv2 has never seen, copied on several threads at once: each
    // file's schema is registered in exiv2's one registry for the process while the others parse
    // and write theirs. Every copy keeps its own properties.
    void xmpOfUnknownSchemasOnSeveralThreads() {
        constexpr int kFiles = 8;
        for (int i = 0; i < kFiles; ++i) {
            const QString src = file(QStringLiteral("schema%1.jpg").arg(i));
            // The exiv2 tool runs as its own process, so the namespaces registered there are still
            // unknown to this one when the threads open the files.
            fixtures::gradient(16, 12).jpegsave(src.toUtf8().constData());
            QVERIFY(!fixtures::run("exiv2",
                                   {"-M", QStringLiteral("reg studio%1 http://example.org/studio%1/").arg(i),
                                    "-M", QStringLiteral("set Xmp.studio%1.Shoot Session %1").arg(i), "-M",
                                    "set Xmp.dc.title lang=x-default Am Hafen", src})
                         .isNull());
        }
        // QVERIFY inside a worker would merely return from the lambda, so the threads count their
        // successes and the main thread does the checking.
        std::atomic<int> written{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kFiles; ++i)
            threads.emplace_back([this, i, &written] {
                const ImageSource src(file(QStringLiteral("schema%1.jpg").arg(i)));
                const auto image = src.createImageAtIndex(0);
                // Returning early leaves the count below kFiles, which fails the comparison after
                // the join.
                if (!image) return;
                ImageDestination dest(file(QStringLiteral("schema%1-out.jpg").arg(i)), Type::JPEG);
                dest.addImageAndMetadata(*image, src.metadataAtIndex(0), src.propertiesAtIndex(0));
                if (dest.finalize()) ++written;
            });
        // The threads hold references to written and to this object, and their output files are
        // complete only once they have ended.
        for (std::thread& t : threads)
            t.join();
        QCOMPARE(written.load(), kFiles);
        for (int i = 0; i < kFiles; ++i) {
            // The number stands in both the prefix and the value: file 3 must hold studio3 with
            // "Session 3". The $ together with the multiline option ties the match to the end of
            // that line.
            const QString tags = exivTags(file(QStringLiteral("schema%1-out.jpg").arg(i)));
            QVERIFY2(tags.contains(QRegularExpression(
                         QStringLiteral("Xmp.studio%1.Shoot\\s+XmpText\\s+\\d+\\s+Session %1$").arg(i),
                         QRegularExpression::MultilineOption)),
                     qPrintable(tags));
            QVERIFY(tags.contains(QLatin1String("Am Hafen")));
        }
    }

    void formatsWithoutMetadataAreLeftAlone() {
        const QString path = file("g.gif");
        fixtures::gradient(5, 5).gifsave(path.toUtf8().constData());
        const QByteArray before = fixtures::readBytes(path);
        // A format that takes no metadata is a success that does nothing, so the bytes must be
        // identical, not just the pixels.
        QVERIFY(metadata::write(path, Type::GIF, *groups()));
        QCOMPARE(fixtures::readBytes(path), before);
    }

    void failuresComeBackAsMessages_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // Empty bytes mean that no file is created for this row.
        QTest::newRow("missing") << "missing.jpg" << QByteArray();
        QTest::newRow("text named .jpg") << "text.jpg" << QByteArray("hello, not a jpeg at all\n");
        QTest::newRow("truncated jpeg header")
            << "cut.jpg" << QByteArray("\xff\xd8\xff\xe1\x10\x00Exif\0\0MM", 14);
    }
    void failuresComeBackAsMessages() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = file(name);
        if (!bytes.isEmpty()) QVERIFY(fixtures::writeBytes(path, bytes));
        Dictionary props;
        // This key is in the dictionary before the read, to show that a bad file neither clears it
        // nor adds to it.
        props.setValue(QStringLiteral("keep"), 1);
        QString err;
        // The reader may refuse the file, or accept it and find nothing. In both cases the
        // dictionary must be as it was.
        QVERIFY(!metadata::readInto(path, props, &err) || props.count() == 1);
        QCOMPARE(props.keys(), QStringList{QStringLiteral("keep")});
        // Cleared so that the message checked below can only come from the write.
        err.clear();
        QVERIFY(!metadata::write(path, Type::JPEG, *groups(), &err));
        QVERIFY(!err.isEmpty());
        // A write that fails must leave the file as it found it, with no half-written result.
        if (!bytes.isEmpty()) QCOMPARE(fixtures::readBytes(path), bytes);
    }
};

// Nothing here needs fonts or a screen, so a plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestMetadata)
#include "test_metadata.moc"
