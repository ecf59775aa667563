// The metadata a converted photo carries, through the whole engine (the headless runner), checked
// with readers of our own choosing: exiv2, ImageMagick's identify and the files' own bytes.
#include "imaging/SourceFixtures.h"

#include <QDir>
#include <QFile>
#include <QMultiMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <vips/vips8>

#include <cmath>

namespace {

QString runnerPath() {
    return qEnvironmentVariable("VANTRELL_BINARY_DIR") + "/bench/vantrell-run";
}

// A tool's standard output; null when it failed. Converting a batch can take a while.
QByteArray tool(const QString& program, const QStringList& args) {
    return fixtures::run(program, args, 120000);
}

// Runs the engine on one source; the output file's path, empty when it failed.
QString convert(const QString& source, const QString& outDir, const QStringList& sets,
                const QString& date = {}) {
    QStringList args;
    for (const QString& s : sets)
        args << "--set" << s;
    if (!date.isEmpty()) args << "--date" << date;
    args << "--out" << outDir << source;
    QProcess p;
    p.start(runnerPath(), args);
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return {};
    const QStringList fields = QString::fromUtf8(p.readAllStandardOutput()).split('\n').value(0).split('\t');
    return fields.value(0) == "ok" ? fields.value(2) : QString();
}

// exiv2's view of a file's tags, printed as "key type value" (print: exiv2's -P option):
// key -> "type value", repeated keys kept.
QMultiMap<QString, QString> exiv2View(const QString& path, const QString& print) {
    QMultiMap<QString, QString> out;
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(\\S+)\\s*(.*)$"));
    for (const QString& l : QString::fromUtf8(tool("exiv2", {print, path})).split('\n')) {
        const auto m = line.match(l);
        if (m.hasMatch()) out.insert(m.captured(1), m.captured(2) + ' ' + m.captured(3).trimmed());
    }
    return out;
}

// The Exif and IPTC tags, values as exiv2 shows them.
QMultiMap<QString, QString> tags(const QString& path) {
    return exiv2View(path, "-PEIkyt");
}

bool exiv2Set(const QString& path, const QStringList& commands) {
    QStringList args;
    for (const QString& c : commands)
        args << "-M" << c;
    args << path;
    return !tool("exiv2", args).isNull();
}

// A phone-camera JPEG: IFD0, Exif, GPS and IPTC tags, non-ASCII text, a thumbnail, Orientation 6.
bool cameraJpeg(const QString& dir) {
    const vips::VImage xy = vips::VImage::xyz(64, 48);
    const vips::VImage im =
        xy[0]
            .bandjoin(xy[1])
            .bandjoin_const({90})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    im.jpegsave((dir + "/cam.jpg").toUtf8().constData());
    im.resize(0.25).jpegsave((dir + "/cam-thumb.jpg").toUtf8().constData());
    return exiv2Set(dir + "/cam.jpg", {"set Exif.Image.Make Canon",
                                       "set Exif.Image.Model EOS 5D",
                                       "set Exif.Image.Orientation 6",
                                       "set Exif.Image.XResolution 240/1",
                                       "set Exif.Image.YResolution 240/1",
                                       "set Exif.Image.ResolutionUnit 2",
                                       "set Exif.Image.DateTime 2020:01:02 03:04:05",
                                       "set Exif.Image.Artist Jürgen Müller",
                                       "set Exif.Photo.DateTimeOriginal 2019:05:06 07:08:09",
                                       "set Exif.Photo.DateTimeDigitized 2019:05:06 07:08:10",
                                       "set Exif.Photo.ExposureTime 1/250",
                                       "set Exif.Photo.FNumber 28/10",
                                       "set Exif.Photo.ISOSpeedRatings 400",
                                       "set Exif.Photo.FocalLength 50/1",
                                       "set Exif.Photo.PixelXDimension 64",
                                       "set Exif.Photo.PixelYDimension 48",
                                       "set Exif.Photo.UserComment charset=Unicode Grüße aus Köln",
                                       "set Exif.GPSInfo.GPSVersionID 2 3 0 0",
                                       "set Exif.GPSInfo.GPSLatitudeRef N",
                                       "set Exif.GPSInfo.GPSLatitude 52/1 30/1 36/1",
                                       "set Exif.GPSInfo.GPSLongitudeRef W",
                                       "set Exif.GPSInfo.GPSLongitude 13/1 24/1 0/1",
                                       "add Iptc.Application2.Keywords beach",
                                       "add Iptc.Application2.Keywords sunset",
                                       "set Iptc.Application2.City Köln",
                                       "set Iptc.Application2.Byline Jane Doe",
                                       "set Iptc.Application2.Copyright (c) 2019 Jane",
                                       "set Iptc.Application2.DateCreated 2019-05-06"}) &&
           !tool("exiv2", {"-it", dir + "/cam.jpg"}).isNull();
}

// A scanner TIFF at 300 dpi stated in pixels per centimetre, with its own IFD0 tags.
bool scanTiff(const QString& dir) {
    const vips::VImage im =
        vips::VImage::black(40, 30, vips::VImage::option()->set("bands", 3)).linear(1, 77);
    im.cast(VIPS_FORMAT_UCHAR)
        .copy(vips::VImage::option()
                  ->set("interpretation", VIPS_INTERPRETATION_sRGB)
                  ->set("xres", 300 / 25.4)
                  ->set("yres", 300 / 25.4))
        .tiffsave((dir + "/scan.tif").toUtf8().constData(),
                  vips::VImage::option()->set("resunit", VIPS_FOREIGN_TIFF_RESUNIT_CM));
    return exiv2Set(dir + "/scan.tif", {"set Exif.Image.Artist Ann Smith", "set Exif.Image.Copyright (c) Ann",
                                        "set Exif.Image.ImageDescription Ein Bild über Köln"});
}

// One Photoshop resource record ("8BIM", id, empty name, size, data padded to even).
QByteArray resourceRecord(quint16 id, const QByteArray& data) {
    QByteArray r("8BIM");
    r.append(char(id >> 8)).append(char(id & 0xFF)).append(2, '\0');
    const quint32 n = quint32(data.size());
    r.append(char(n >> 24))
        .append(char((n >> 16) & 0xFF))
        .append(char((n >> 8) & 0xFF))
        .append(char(n & 0xFF));
    r.append(data);
    if (data.size() % 2) r.append('\0');
    return r;
}

// Photoshop's resolution record: 300 pixels per inch both ways, shown in inches.
QByteArray resolutionRecord() {
    return resourceRecord(0x03ED,
                          QByteArray("\x01\x2C\x00\x00\x00\x01\x00\x01\x01\x2C\x00\x00\x00\x01\x00\x01", 16));
}

// A camera JPEG as photographers keep it: IFD0 and Exif with exact rationals (1/3224, -1/3), a
// Canon maker note, an interoperability IFD, GPS in Exif and in XMP (also inside an IPTC
// location), IPTC in UTF-8 with its character set, XMP with a title, keywords, a rating and dates,
// Photoshop's records (resolution, copyright flag, URL, thumbnail, IPTC digest) and an Exif
// thumbnail.
bool richJpeg(const QString& dir) {
    const QString path = dir + "/rich.jpg";
    fixtures::gradient(96, 64).jpegsave(path.toUtf8().constData());
    fixtures::gradient(24, 16).jpegsave((dir + "/rich-thumb.jpg").toUtf8().constData());
    // Photoshop's resolution record goes in first, as an APP13 segment after SOI.
    const QByteArray records = QByteArray("Photoshop 3.0\0", 14) + resolutionRecord();
    QByteArray jpeg = fixtures::readBytes(path);
    const int length = int(records.size()) + 2;
    jpeg.insert(2, QByteArray("\xFF\xED", 2) + char(length >> 8) + char(length & 0xFF) + records);
    if (!fixtures::writeBytes(path, jpeg)) return false;
    const QStringList commands = {"set Exif.Image.Make Canon",
                                  "set Exif.Image.Model Canon EOS 5D Mark IV",
                                  "set Exif.Image.Orientation 1",
                                  "set Exif.Image.XResolution 300/1",
                                  "set Exif.Image.YResolution 300/1",
                                  "set Exif.Image.ResolutionUnit 2",
                                  "set Exif.Image.Software Firmware 1.1.1",
                                  "set Exif.Image.DateTime 2019:05:06 07:08:09",
                                  "set Exif.Image.Artist Jürgen Müller",
                                  "set Exif.Image.Copyright (c) 2019 Jürgen Müller",
                                  "set Exif.Image.YCbCrPositioning 1",
                                  "set Exif.Photo.ExposureTime 1/3224",
                                  "set Exif.Photo.FNumber 28/10",
                                  "set Exif.Photo.ExposureProgram 3",
                                  "set Exif.Photo.ISOSpeedRatings 200",
                                  "set Exif.Photo.ExifVersion 48 50 51 49",
                                  "set Exif.Photo.DateTimeOriginal 2019:05:06 07:08:09",
                                  "set Exif.Photo.DateTimeDigitized 2019:05:06 07:08:09",
                                  "set Exif.Photo.OffsetTimeOriginal +02:00",
                                  "set Exif.Photo.ComponentsConfiguration 1 2 3 0",
                                  "set Exif.Photo.ShutterSpeedValue 11654/1000",
                                  "set Exif.Photo.ApertureValue 2970854/1000000",
                                  "set Exif.Photo.ExposureBiasValue -1/3",
                                  "set Exif.Photo.MeteringMode 5",
                                  "set Exif.Photo.Flash 16",
                                  "set Exif.Photo.FocalLength 50/1",
                                  "set Exif.Photo.SubSecTimeOriginal 42",
                                  "set Exif.Photo.FlashpixVersion 48 49 48 48",
                                  "set Exif.Photo.ColorSpace 1",
                                  "set Exif.Photo.PixelXDimension 96",
                                  "set Exif.Photo.PixelYDimension 64",
                                  "set Exif.Photo.FocalPlaneXResolution 6720000/1415",
                                  "set Exif.Photo.BodySerialNumber 032021001234",
                                  "set Exif.Photo.LensModel EF50mm f/1.8 STM",
                                  "set Exif.Photo.UserComment charset=Unicode Grüße vom Hafen",
                                  "set Exif.Iop.InteroperabilityIndex R98",
                                  "set Exif.Iop.InteroperabilityVersion 48 49 48 48",
                                  "set Exif.Canon.OwnerName Jane Doe",
                                  "set Exif.Canon.FirmwareVersion Firmware Version 1.1.1",
                                  "set Exif.Canon.SerialNumber 1234567",
                                  "set Exif.GPSInfo.GPSVersionID 2 3 0 0",
                                  "set Exif.GPSInfo.GPSLatitudeRef N",
                                  "set Exif.GPSInfo.GPSLatitude 52/1 30/1 3600/100",
                                  "set Exif.GPSInfo.GPSLongitudeRef E",
                                  "set Exif.GPSInfo.GPSLongitude 13/1 24/1 0/1",
                                  "set Exif.GPSInfo.GPSAltitudeRef 0",
                                  "set Exif.GPSInfo.GPSAltitude 345/10",
                                  "set Exif.GPSInfo.GPSMapDatum WGS-84",
                                  "set Iptc.Envelope.CharacterSet \x1b%G",
                                  "add Iptc.Application2.Keywords Strand",
                                  "add Iptc.Application2.Keywords Möwe",
                                  "set Iptc.Application2.ObjectName Am Hafen",
                                  "set Iptc.Application2.City Köln",
                                  "set Iptc.Application2.Byline Jürgen Müller",
                                  "set Iptc.Application2.Copyright (c) 2019 Jürgen Müller",
                                  "set Iptc.Application2.Caption Möwen über dem Rhein",
                                  "set Iptc.Application2.DateCreated 2019-05-06",
                                  "set Iptc.Application2.TimeCreated 07:08:09+02:00",
                                  "set Xmp.dc.title lang=x-default Am Hafen",
                                  "set Xmp.dc.subject XmpBag Strand",
                                  "set Xmp.dc.creator XmpSeq Jürgen Müller",
                                  "set Xmp.dc.description lang=x-default Möwen über dem Rhein",
                                  "set Xmp.xmp.Rating 4",
                                  "set Xmp.xmp.CreatorTool Firmware 1.1.1",
                                  "set Xmp.xmp.CreateDate 2019-05-06T07:08:09+02:00",
                                  "set Xmp.xmp.ModifyDate 2019-05-06T07:08:09+02:00",
                                  "set Xmp.photoshop.DateCreated 2019-05-06T07:08:09+02:00",
                                  "set Xmp.photoshop.City Köln",
                                  "set Xmp.exif.DateTimeOriginal 2019-05-06T07:08:09+02:00",
                                  "set Xmp.exif.ExposureTime 1/3224",
                                  "set Xmp.exif.GPSLatitude 52,30.6N",
                                  "set Xmp.exif.GPSLongitude 13,24.0E",
                                  "set Xmp.exif.PixelXDimension 96",
                                  "set Xmp.exifEX.LensModel EF50mm f/1.8 STM",
                                  "set Xmp.aux.SerialNumber 032021001234",
                                  "set Xmp.tiff.Orientation 1",
                                  "set Xmp.tiff.XResolution 300/1",
                                  "set Xmp.tiff.ImageWidth 96",
                                  "set Xmp.iptc.Location Altstadt",
                                  "set Xmp.iptcExt.LocationCreated XmpText type=Bag",
                                  "set Xmp.iptcExt.LocationCreated[1]/iptcExt:City Köln",
                                  "set Xmp.iptcExt.LocationCreated[1]/iptcExt:GPSLatitude 52,30.6N",
                                  "set Xmp.lr.hierarchicalSubject XmpBag Orte|Köln"};
    const QString commandFile = dir + "/rich.exv";
    if (!fixtures::writeBytes(commandFile, commands.join('\n').toUtf8() + '\n')) return false;
    return !tool("exiv2", {"-m", commandFile, path}).isNull() &&
           !tool("exiv2", {"-M", "set Xmp.dc.subject XmpBag Möwe", path}).isNull() &&
           !tool("exiv2", {"-it", path}).isNull() &&
           !tool("exiftool",
                 {"-q", "-overwrite_original", "-Photoshop:CopyrightFlag=true",
                  "-Photoshop:URL=https://example.org/rights",
                  "-Photoshop:PhotoshopThumbnail<=" + dir + "/rich-thumb.jpg", "-IPTCDigest=new", path})
                .isNull();
}

// A PNG as an editor saves one: XMP only, with a location and dates.
bool xmpOnlyPng(const QString& dir) {
    const QString path = dir + "/xmp.png";
    fixtures::gradient(40, 30).pngsave(path.toUtf8().constData());
    return exiv2Set(
        path, {"set Xmp.dc.title lang=x-default Am Hafen", "set Xmp.exif.GPSLatitude 52,30.6N",
               "set Xmp.exif.GPSLongitude 13,24.0E", "set Xmp.exif.DateTimeOriginal 2019-05-06T07:08:09",
               "set Xmp.xmp.CreateDate 2019-05-06T07:08:09", "set Xmp.photoshop.DateCreated 2019-05-06"});
}

// Every Exif, IPTC and XMP property, values as stored.
QMultiMap<QString, QString> allTags(const QString& path) {
    return exiv2View(path, "-PEIXkyv");
}

// exiftool's view of every tag the file holds, one "[group] name : value" line each (the file
// system's own lines left out).
QStringList exiftoolLines(const QString& path) {
    QStringList out;
    for (const QString& l : QString::fromUtf8(tool("exiftool", {"-a", "-G1", "-s", path})).split('\n'))
        if (!l.isEmpty() && !l.startsWith("[System]")) out << l;
    return out;
}

QString exiftoolValue(const QString& path, const QString& tag) {
    return QString::fromUtf8(tool("exiftool", {"-s3", "-" + tag, path})).trimmed();
}

// exiftool's findings on the file: "Validate : OK" and its warnings.
QStringList exiftoolValidation(const QString& path) {
    return QString::fromUtf8(tool("exiftool", {"-validate", "-warning", "-a", "-s", path}))
        .split('\n', Qt::SkipEmptyParts);
}

// The PNG chunk types in file order.
QStringList pngChunks(const QByteArray& png) {
    QStringList out;
    for (qsizetype i = 8; i + 12 <= png.size();) {
        out << QString::fromLatin1(png.mid(i + 4, 4));
        i += 12 + qsizetype(qFromBigEndian<quint32>(png.constData() + i));
    }
    return out;
}

// Tags a writer makes for the file's own structure, not copied from the source.
bool isStructureTag(const QString& key) {
    static const QSet<QString> keys = {
        "Exif.Image.ExifTag", "Exif.Image.GPSTag", "Exif.Image.ImageWidth", "Exif.Image.ImageLength",
        "Exif.Image.BitsPerSample", "Exif.Image.Compression", "Exif.Image.PhotometricInterpretation",
        "Exif.Image.StripOffsets", "Exif.Image.SamplesPerPixel", "Exif.Image.RowsPerStrip",
        "Exif.Image.StripByteCounts", "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",
        "Exif.Image.SampleFormat", "Exif.Image.InterColorProfile", "Exif.Image.IPTCNAA",
        // describes the source JPEG's chroma siting
        "Exif.Image.YCbCrPositioning",
        // made for non-ASCII IPTC text, so readers take it as UTF-8
        "Iptc.Envelope.CharacterSet",
        // where the file's layout puts things
        "Exif.Photo.InteroperabilityTag", "Exif.Image.XMLPacket", "Exif.Image.ImageResources",
        "Exif.MakerNote.Offset", "Exif.Photo.MakerNote"};
    return keys.contains(key) || key.startsWith("Exif.Thumbnail.");
}

// The Exif resolution in pixels per inch (exiv2's plain values: "1181100/10000", unit 2 or 3).
double exifDpi(const QString& path) {
    const auto raw = [&](const char* key) {
        return QString::fromUtf8(tool("exiv2", {"-PEv", "-K", key, path})).trimmed();
    };
    const QStringList r = raw("Exif.Image.XResolution").split('/');
    if (r.size() != 2 || r[1].toDouble() == 0) return -1;
    const double v = r[0].toDouble() / r[1].toDouble();
    return raw("Exif.Image.ResolutionUnit") == "3" ? v * 2.54 : v;
}

double identifyDpi(const QString& path) {
    const QStringList f =
        QString::fromUtf8(tool("identify", {"-format", "%x %y %U\n", path})).split('\n').value(0).split(' ');
    const double x = f.value(0).toDouble();
    return f.value(2) == "PixelsPerCentimeter" ? x * 2.54 : x;
}

// The density a JPEG's JFIF header or a PNG's pHYs chunk states, in pixels per inch; -1 if none.
double containerDpi(const QString& path) {
    const QByteArray b = fixtures::readBytes(path);
    if (b.startsWith("\xFF\xD8\xFF\xE0") && b.mid(6, 5) == QByteArray("JFIF\0", 5)) {
        const int unit = b.at(13);
        const double x = qFromBigEndian<quint16>(b.constData() + 14);
        return unit == 1 ? x : unit == 2 ? x * 2.54 : -1;
    }
    const int i = b.indexOf("pHYs");
    if (b.startsWith("\x89PNG") && i > 0 && b.at(i + 12) == 1)
        return qFromBigEndian<quint32>(b.constData() + i + 4) * 0.0254;
    return -1;
}

const QStringList kFormats = {"1", "2", "3", "7", "9"}; // JPEG, PNG, TIFF, JPEG 2000, PSD

} // namespace

class TestMetadataFlow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_run = 0;

    QString outDir() {
        const QString d = m_dir.filePath(QString::number(++m_run));
        QDir().mkpath(d);
        return d;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(runnerPath()), qPrintable(runnerPath()));
        VIPS_INIT("test");
        QVERIFY(m_dir.isValid());
        QVERIFY(cameraJpeg(m_dir.path()));
        QVERIFY(scanTiff(m_dir.path()));
        QVERIFY(richJpeg(m_dir.path()));
        QVERIFY(xmpOnlyPng(m_dir.path()));
        QVERIFY(tags(m_dir.filePath("cam.jpg")).contains("Exif.Thumbnail.Compression"));
        const QString rich = m_dir.filePath("rich.jpg");
        QCOMPARE(exiftoolValue(rich, "Canon:OwnerName"), QString("Jane Doe"));
        QCOMPARE(exiftoolValue(rich, "Photoshop:XResolution"), QString("300"));
        QVERIFY(!exiftoolValue(rich, "Photoshop:PhotoshopThumbnail").isEmpty());
        QCOMPARE(exiftoolValue(rich, "XMP-iptcExt:LocationCreatedGPSLatitude").left(2), QString("52"));
    }

    // Copying copies all: every Exif tag (the maker note's included), IPTC dataset and XMP
    // property arrives with its stored type and value (1/3224 stays 1/3224), in every format that
    // carries metadata. Only the size tags change, to the output's size; the thumbnails, which show
    // the source's pixels, stay behind.
    void copiesEverything_data() {
        QTest::addColumn<QString>("format");
        for (const QString& f : kFormats)
            QTest::addRow("%s", qPrintable(f)) << f;
    }
    void copiesEverything() {
        QFETCH(QString, format);
        const QString src = m_dir.filePath("rich.jpg");
        const QString out = convert(src, outDir(),
                                    {"encodeFormat=" + format, "encodeResolution=1", "encoderencodeWidth=48",
                                     "encoderencodeHeight=32"});
        QVERIFY(!out.isEmpty());
        const auto before = allTags(src);
        const auto after = allTags(out);
        static const QSet<QString> sizes = {"Exif.Photo.PixelXDimension", "Exif.Photo.PixelYDimension",
                                            "Xmp.exif.PixelXDimension", "Xmp.tiff.ImageWidth"};
        for (const QString& key : before.uniqueKeys()) {
            if (isStructureTag(key) || sizes.contains(key)) continue;
            QVERIFY2(after.values(key) == before.values(key),
                     qPrintable(key + ": " + after.values(key).join(", ") + " for " +
                                before.values(key).join(", ")));
        }
        for (const QString& key : after.uniqueKeys())
            QVERIFY2(before.contains(key) || isStructureTag(key), qPrintable("made up: " + key));
        QCOMPARE(after.value("Exif.Photo.ExposureTime"), QString("Rational 1/3224"));
        QCOMPARE(after.value("Exif.Photo.ExposureBiasValue"), QString("SRational -1/3"));
        QCOMPARE(after.value("Exif.Photo.PixelXDimension"), QString("Long 48"));
        QCOMPARE(after.value("Exif.Photo.PixelYDimension"), QString("Long 32"));
        QCOMPARE(after.value("Xmp.exif.PixelXDimension"), QString("XmpText 48"));
        QCOMPARE(after.value("Xmp.tiff.ImageWidth"), QString("XmpText 48"));

        // An independent reader sees the same, the maker note and the UTF-8 IPTC text included.
        QCOMPARE(exiftoolValue(out, "Canon:OwnerName"), QString("Jane Doe"));
        QCOMPARE(exiftoolValue(out, "ExifIFD:ExposureTime"), QString("1/3224"));
        QCOMPARE(exiftoolValue(out, "IPTC:City"), QString::fromUtf8("Köln"));
        QCOMPARE(exiftoolValue(out, "XMP-dc:Subject"), QString::fromUtf8("Strand, Möwe"));
        QVERIFY(exiftoolValue(out, "ThumbnailImage").isEmpty());
        if (format == "1" || format == "9") {
            // Photoshop's records stay, but not its thumbnail; the resolution is the output's, and
            // the IPTC digest matches the IPTC written (exiftool warns when it does not).
            QCOMPARE(exiftoolValue(out, "Photoshop:CopyrightFlag"), QString("True"));
            QCOMPARE(exiftoolValue(out, "Photoshop:URL"), QString("https://example.org/rights"));
            QCOMPARE(exiftoolValue(out, "Photoshop:XResolution"), QString("300"));
            QVERIFY(!exiftoolValue(out, "Photoshop:IPTCDigest").isEmpty());
            QVERIFY(exiftoolValue(out, "Photoshop:PhotoshopThumbnail").isEmpty());
        }
        if (format == "1") {
            QCOMPARE(after.value("Exif.Image.YCbCrPositioning"), QString("Short 1"));
            QCOMPARE(exiftoolValidation(out), QStringList{"Validate                        : OK"});
        }
    }

    // JPEG outputs are valid Exif JPEGs even where the source lacked tags a JPEG's Exif requires (a
    // PNG's few tags, a scanner's TIFF): those describing the output file are stated for it.
    void jpegExifIsValid_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("camera jpeg") << "cam.jpg";
        QTest::newRow("scan tiff") << "scan.tif";
        QTest::newRow("png with a few exif tags") << "few.png";
        QTest::newRow("rich jpeg, resized") << "rich.jpg";
    }
    void jpegExifIsValid() {
        QFETCH(QString, source);
        const QString src = m_dir.filePath(source);
        if (source == "few.png" && !QFile::exists(src)) {
            fixtures::gradient(40, 30).pngsave(src.toUtf8().constData());
            QVERIFY(exiv2Set(src, {"set Exif.Image.Make Vantrell", "set Exif.Photo.ExposureTime 1/3224",
                                   "set Exif.GPSInfo.GPSLatitudeRef N",
                                   "set Exif.GPSInfo.GPSLatitude 52/1 30/1 0/1"}));
        }
        const QString out = convert(
            src, outDir(),
            {"encodeFormat=1", "encodeResolution=1", "encoderencodeWidth=20", "encoderencodeHeight=15"});
        QVERIFY(!out.isEmpty());
        const QStringList findings = exiftoolValidation(out);
        QVERIFY2(findings.size() == 1 && findings[0].endsWith(": OK"), qPrintable(findings.join('\n')));
        if (source == "few.png") {
            const auto after = allTags(out);
            QCOMPARE(after.value("Exif.Photo.PixelXDimension"), QString("Long 20"));
            QCOMPARE(after.value("Exif.Photo.ColorSpace"), QString("Short 1"));
            QCOMPARE(after.value("Exif.Photo.ExposureTime"), QString("Rational 1/3224"));
        }
    }

    // A removal reaches every copy of its group: removing GPS leaves no GPS property in Exif, XMP
    // or an IPTC location, removing IPTC takes IPTC Core and Extension of XMP along, Exif and TIFF
    // their XMP counterparts. The other groups stay.
    void removalReachesEveryCopy_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("gone"); // no exiftool line may match
        QTest::addColumn<QString>("kept"); // and one must
        struct Removal {
            const char* setting;
            const char* gone;
            const char* kept;
        };
        const Removal removals[] = {
            {"encoderencoderemoveGPS", "(?i)gps", "^\\[XMP-dc\\]\\s+Title"},
            {"encoderencoderemoveIPTC",
             "^\\[(IPTC|XMP-iptcCore|XMP-iptcExt|XMP-dc)\\]|^\\[XMP-photoshop\\]\\s+(City|DateCreated)|"
             "IPTCDigest",
             "^\\[XMP-xmp\\]\\s+Rating"},
            {"encodeencoderemoveEXIF",
             "^\\[(ExifIFD|Canon|InteropIFD|XMP-exifEX|XMP-aux)\\]|^\\[XMP-exif\\]\\s++(?!GPS)|^\\[XMP-xmp\\]"
             "\\s+CreateDate",
             "^\\[XMP-exif\\]\\s+GPSLatitude"},
            {"encoderencoderemoveTIFF",
             "^\\[IFD0\\]\\s+(Make|Model|Software|ModifyDate|Artist|Copyright)\\b|^\\[XMP-tiff\\]|"
             "^\\[XMP-xmp\\]\\s+(ModifyDate|CreatorTool)",
             "^\\[ExifIFD\\]\\s+ExposureTime"}};
        for (const QString& f : kFormats)
            for (const Removal& r : removals)
                QTest::addRow("rich jpeg -> %s, %s", qPrintable(f), r.setting)
                    << "rich.jpg" << f << QString(r.setting) << QString(r.gone) << QString(r.kept);
        for (const char* f : {"1", "2"})
            QTest::addRow("xmp-only png -> %s, GPS", f)
                << "xmp.png" << QString(f) << QString(removals[0].setting) << QString(removals[0].gone)
                << QString(removals[0].kept);
    }
    void removalReachesEveryCopy() {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QFETCH(QString, setting);
        QFETCH(QString, gone);
        QFETCH(QString, kept);
        const QString out =
            convert(m_dir.filePath(source), outDir(), {"encodeFormat=" + format, setting + "=1"});
        QVERIFY(!out.isEmpty());
        const QRegularExpression goneLine(gone), keptLine(kept);
        const QStringList lines = exiftoolLines(out);
        for (const QString& l : lines)
            QVERIFY2(!goneLine.match(l).hasMatch(), qPrintable("kept: " + l));
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString& l) { return keptLine.match(l).hasMatch(); }),
                 qPrintable(lines.join('\n')));
    }

    // A new original date reaches every date the copies carry (Exif, XMP, IPTC), each in its own
    // form and with the time zone it stated: no viewer goes on showing the old date.
    void newDateEverywhere_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        for (const QString& f : kFormats)
            QTest::addRow("rich jpeg -> %s", qPrintable(f)) << "rich.jpg" << f;
        for (const char* f : {"1", "2"})
            QTest::addRow("xmp-only png -> %s", f) << "xmp.png" << QString(f);
    }
    void newDateEverywhere() {
        QFETCH(QString, source);
        QFETCH(QString, format);
        const QString out =
            convert(m_dir.filePath(source), outDir(), {"encodeFormat=" + format, "encodereChangeDate=1"},
                    "2014-03-05 15:04:05");
        QVERIFY(!out.isEmpty());
        static const QRegularExpression oldDate(QStringLiteral("2019[:-]05[:-]06"));
        for (const QString& l : exiftoolLines(out))
            QVERIFY2(!oldDate.match(l).hasMatch(), qPrintable(l));
        QCOMPARE(exiftoolValue(out, "XMP-exif:DateTimeOriginal").left(19), QString("2014:03:05 15:04:05"));
        QCOMPARE(exiftoolValue(out, "XMP-xmp:CreateDate").left(19), QString("2014:03:05 15:04:05"));
        QCOMPARE(exiftoolValue(out, "XMP-photoshop:DateCreated").left(19), QString("2014:03:05 15:04:05"));
        if (source == "rich.jpg") {
            QCOMPARE(exiftoolValue(out, "ExifIFD:DateTimeOriginal"), QString("2014:03:05 15:04:05"));
            QCOMPARE(exiftoolValue(out, "XMP-exif:DateTimeOriginal"), QString("2014:03:05 15:04:05+02:00"));
            QCOMPARE(exiftoolValue(out, "IPTC:DateCreated"), QString("2014:03:05"));
            QCOMPARE(exiftoolValue(out, "IPTC:TimeCreated"), QString("15:04:05+02:00"));
        }
    }

    // A PSD saved by another program keeps Photoshop's records and IPTC in its resources section:
    // they reach a JPEG's APP13 and a PSD's resources alike, the resolution record stating the
    // output's density and the IPTC digest made anew.
    void photoshopRecordsOfAPsd_data() {
        QTest::addColumn<QString>("format");
        for (const char* f : {"1", "9"})
            QTest::addRow("%s", f) << QString(f);
    }
    void photoshopRecordsOfAPsd() {
        QFETCH(QString, format);
        const QString src = m_dir.filePath("other.psd");
        if (!QFile::exists(src)) QVERIFY(!tool("convert", {m_dir.filePath("rich.jpg"), src}).isNull());
        QCOMPARE(exiftoolValue(src, "Photoshop:URL"), QString("https://example.org/rights"));
        const QString out =
            convert(src, outDir(), {"encodeFormat=" + format, "encodedpi=1", "encodeNewDPI=150"});
        QVERIFY(!out.isEmpty());
        QCOMPARE(exiftoolValue(out, "Photoshop:CopyrightFlag"), QString("True"));
        QCOMPARE(exiftoolValue(out, "Photoshop:URL"), QString("https://example.org/rights"));
        QCOMPARE(exiftoolValue(out, "Photoshop:XResolution"), QString("150"));
        QCOMPARE(exiftoolValue(out, "IPTC:City"), QString::fromUtf8("Köln"));
        QVERIFY(!exiftoolValue(out, "Photoshop:IPTCDigest").isEmpty());
        const QStringList findings = exiftoolValidation(out);
        QVERIFY2(findings.size() == 1 && findings[0].endsWith(": OK"), qPrintable(findings.join('\n')));
    }

    // A PNG's Exif is in the standard eXIf chunk, before the image data, where browsers, vips and
    // exiftool look for it; no second copy goes into a text chunk.
    void pngExifInItsOwnChunk() {
        const QString out = convert(m_dir.filePath("rich.jpg"), outDir(), {"encodeFormat=2"});
        QVERIFY(!out.isEmpty());
        const QByteArray png = fixtures::readBytes(out);
        const QStringList chunks = pngChunks(png);
        QCOMPARE(chunks.count("eXIf"), 1);
        QVERIFY2(chunks.indexOf("eXIf") < chunks.indexOf("IDAT"), qPrintable(chunks.join(' ')));
        QVERIFY(!png.contains("Raw profile type exif"));
        const QString header = QString::fromUtf8(tool("vipsheader", {"-a", out}));
        QVERIFY2(header.contains("exif-ifd2-ExposureTime: 1/3224"), qPrintable(header));
        QVERIFY2(header.contains("exif-ifd0-Make: Canon"), qPrintable(header));
        QCOMPARE(exiftoolValue(out, "ExifIFD:ExposureTime"), QString("1/3224"));
        QCOMPARE(exiftoolValue(out, "Canon:OwnerName"), QString("Jane Doe"));
    }

    // Every source tag arrives once with its value; nothing the source lacked is made up. The pixel
    // dimensions state the output's (resized) size; the thumbnail is dropped, since it would show
    // the source's pixels, not the output's.
    void copiedTags_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        for (const QString& f : kFormats)
            QTest::addRow("camera jpeg -> %s", qPrintable(f)) << "cam.jpg" << f;
        QTest::addRow("scan tiff -> jpeg") << "scan.tif"
                                           << "1";
        QTest::addRow("scan tiff -> png") << "scan.tif"
                                          << "2";
    }
    void copiedTags() {
        QFETCH(QString, source);
        QFETCH(QString, format);
        const QString src = m_dir.filePath(source);
        const QString out = convert(src, outDir(),
                                    {"encodeFormat=" + format, "encodeResolution=1", "encoderencodeWidth=32",
                                     "encoderencodeHeight=24"});
        QVERIFY(!out.isEmpty());
        const auto before = tags(src);
        const auto after = tags(out);
        for (const QString& key : before.uniqueKeys()) {
            if (isStructureTag(key) || key.endsWith("Dimension") || key == "Exif.Image.Orientation") continue;
            QCOMPARE(after.values(key), before.values(key));
        }
        // The pixels were turned upright when they were read: the tag says so.
        if (before.contains("Exif.Image.Orientation"))
            QCOMPARE(after.value("Exif.Image.Orientation"), QString("Short top, left"));
        for (const QString& key : after.uniqueKeys()) {
            QVERIFY2(before.contains(key) || isStructureTag(key), qPrintable("made up: " + key));
            QVERIFY2(after.count(key) == std::max<qsizetype>(1, before.count(key)),
                     qPrintable("twice: " + key));
        }
        if (before.contains("Exif.Photo.PixelXDimension")) {
            // Width 32 of the picture as it is shown: the camera's 64 x 48 stands upright (Orientation 6).
            QCOMPARE(after.value("Exif.Photo.PixelXDimension"), QString("Long 32"));
            QCOMPARE(after.value("Exif.Photo.PixelYDimension"), QString("Long 42"));
        }
        QVERIFY(!after.contains("Exif.Thumbnail.Compression"));
        // Readers see the upright tag too. (ImageMagick 6 reads no Exif orientation from JPEG 2000,
        // PSD or a PNG's eXIf chunk; exiv2 showed the tag above, and vips reads the PNG's.)
        if (source == "cam.jpg" && format == "2")
            QCOMPARE(QString::fromUtf8(tool("vipsheader", {"-f", "orientation", out})).trimmed(),
                     QString("1"));
        else if (source == "cam.jpg" && format != "7" && format != "9")
            QCOMPARE(QString::fromUtf8(tool("identify", {"-format", "%[orientation]", out + "[0]"})),
                     QString("TopLeft"));
    }

    // Without "Copy all Tag data" nothing of the source's metadata is written: no Exif, IPTC,
    // XMP, maker note or Photoshop record.
    void copyExifOff_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        for (const QString& f : kFormats) {
            QTest::addRow("camera jpeg -> %s", qPrintable(f)) << "cam.jpg" << f;
            QTest::addRow("rich jpeg -> %s", qPrintable(f)) << "rich.jpg" << f;
        }
    }
    void copyExifOff() {
        QFETCH(QString, source);
        QFETCH(QString, format);
        const QString out =
            convert(m_dir.filePath(source), outDir(), {"encodeFormat=" + format, "copyEXIF=0"});
        QVERIFY(!out.isEmpty());
        for (const QString& key : tags(out).uniqueKeys()) {
            QVERIFY2(!key.startsWith("Exif.Photo.") && !key.startsWith("Exif.GPSInfo.") &&
                         !key.startsWith("Iptc."),
                     qPrintable(key));
            QVERIFY2(key != "Exif.Image.Make" && key != "Exif.Image.Artist", qPrintable(key));
        }
        static const QRegularExpression copied(
            QStringLiteral("^\\[(XMP-\\w+|IPTC|ExifIFD|GPS|InteropIFD|Canon)\\]|CopyrightFlag|URL|"
                           "PhotoshopThumbnail|IPTCDigest"));
        for (const QString& l : exiftoolLines(out))
            QVERIFY2(!copied.match(l).hasMatch(), qPrintable(l));
    }

    // A new DPI reaches every place a reader looks, in agreement, whatever unit the source used.
    void newDpi_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("newDpi"); // empty: keep the source's
        QTest::addColumn<double>("dpi");
        for (const char* f : {"1", "2", "3", "9"}) {
            QTest::addRow("camera jpeg -> %s, 300", f) << "cam.jpg" << QString(f) << "300" << 300.0;
            QTest::addRow("cm tiff -> %s, 200", f) << "scan.tif" << QString(f) << "200" << 200.0;
            QTest::addRow("cm tiff -> %s, kept", f) << "scan.tif" << QString(f) << "" << 300.0;
            QTest::addRow("rich jpeg -> %s, 150", f) << "rich.jpg" << QString(f) << "150" << 150.0;
        }
    }
    void newDpi() {
        QFETCH(QString, source);
        QFETCH(QString, format);
        QFETCH(QString, newDpi);
        QFETCH(double, dpi);
        QStringList sets = {"encodeFormat=" + format};
        if (!newDpi.isEmpty())
            sets << "encodedpi=1"
                 << "encodeNewDPI=" + newDpi;
        const QString out = convert(m_dir.filePath(source), outDir(), sets);
        QVERIFY(!out.isEmpty());
        QVERIFY2(std::fabs(identifyDpi(out + "[0]") - dpi) < 0.05,
                 qPrintable(QString::number(identifyDpi(out + "[0]"))));
        QVERIFY2(std::fabs(exifDpi(out) - dpi) < 0.05, qPrintable(QString::number(exifDpi(out))));
        if (format == "1" || format == "2")
            QVERIFY2(std::fabs(containerDpi(out) - dpi) < 0.05,
                     qPrintable(QString::number(containerDpi(out))));
        // So do XMP's and Photoshop's own statements of it.
        if (source == "rich.jpg") {
            QCOMPARE(exiftoolValue(out, "XMP-tiff:XResolution"), QString::number(dpi));
            if (format == "1" || format == "9")
                QCOMPARE(exiftoolValue(out, "Photoshop:XResolution"), QString::number(dpi));
        }
    }

    // A new date sets the three Exif/TIFF date-times and IPTC's date created, and no other date.
    void newDate_data() {
        QTest::addColumn<QString>("format");
        for (const QString& f : kFormats)
            QTest::addRow("%s", qPrintable(f)) << f;
    }
    void newDate() {
        QFETCH(QString, format);
        const QString src = m_dir.filePath("cam.jpg");
        const QString out =
            convert(src, outDir(), {"encodeFormat=" + format, "encodereChangeDate=1"}, "2014-03-05 15:04:05");
        QVERIFY(!out.isEmpty());
        auto before = tags(src);
        auto after = tags(out);
        for (const char* key :
             {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized", "Exif.Image.DateTime"}) {
            QCOMPARE(after.value(key), QString("Ascii 2014:03:05 15:04:05"));
            before.remove(key);
            after.remove(key);
        }
        QCOMPARE(after.value("Iptc.Application2.DateCreated"), QString("Date 2014-03-05"));
        before.remove("Iptc.Application2.DateCreated");
        after.remove("Iptc.Application2.DateCreated");
        for (const QString& key : before.uniqueKeys())
            if (key.contains("Date")) QCOMPARE(after.values(key), before.values(key));
    }

    // Each removal switch takes exactly its own group away.
    void groupRemoval_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("gone"); // key prefixes
        const QList<std::pair<const char*, QStringList>> groups = {
            {"encodeencoderemoveEXIF", {"Exif.Photo."}},
            {"encoderencoderemoveGPS", {"Exif.GPSInfo."}},
            {"encoderencoderemoveIPTC", {"Iptc."}},
            {"encoderencoderemoveTIFF",
             {"Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Artist", "Exif.Image.DateTime",
              "Exif.Image.XResolution", "Exif.Image.YResolution", "Exif.Image.ResolutionUnit"}},
            {"encoderencoderemoveGIF", {}},
            {"encoderencoderemoveDNG", {}}};
        for (const char* f : {"1", "3"})
            for (const auto& [setting, gone] : groups)
                QTest::addRow("%s -> %s", setting, f) << QString(f) << QString(setting) << gone;
    }
    void groupRemoval() {
        QFETCH(QString, format);
        QFETCH(QString, setting);
        QFETCH(QStringList, gone);
        const QString src = m_dir.filePath("cam.jpg");
        const auto full = tags(convert(src, outDir(), {"encodeFormat=" + format}));
        const auto after = tags(convert(src, outDir(), {"encodeFormat=" + format, setting + "=1"}));
        QVERIFY(!full.isEmpty());
        const auto isGone = [&](const QString& key) {
            return std::any_of(gone.begin(), gone.end(), [&](const QString& p) { return key.startsWith(p); });
        };
        for (const QString& key : full.uniqueKeys()) {
            // A TIFF file's own structure (its density included) is no copied group.
            if (format == "3" && (isStructureTag(key) || key.contains("Resolution"))) continue;
            // The Exif and GPS pointers go with their groups, and IPTC's TIFF tag with IPTC.
            if (key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Image.IPTCNAA" ||
                key == "Iptc.Envelope.CharacterSet")
                continue;
            if (isGone(key))
                QVERIFY2(!after.contains(key), qPrintable("kept: " + key));
            else
                QVERIFY2(after.values(key) == full.values(key), qPrintable("changed: " + key));
        }
        // The pixels are upright; without the TIFF group the orientation still says so.
        QCOMPARE(after.value("Exif.Image.Orientation"), QString("Short top, left"));
    }

    // Legacy IPTC text without a character-set marker is Latin-1: it goes out as it came, and
    // readers still see its accented letters (not U+FFFD).
    void latin1Iptc() {
        const QString src = m_dir.filePath("latin1.jpg");
        QFile::remove(src);
        QVERIFY(QFile::copy(m_dir.filePath("cam.jpg"), src));
        // Through the shell: a lone Latin-1 byte cannot be a QString argument.
        QVERIFY(
            !tool("sh", {"-c", "exiv2 -M \"set Iptc.Application2.City $(printf 'M\\374nchen')\" \"$0\"", src})
                 .isNull());
        QVERIFY(fixtures::readBytes(src).contains("M\xFCnchen"));
        const QString out = convert(src, outDir(), {"encodeFormat=1"});
        QVERIFY(!out.isEmpty());
        QVERIFY(fixtures::readBytes(out).contains("M\xFCnchen"));
        QVERIFY(!tags(out).contains("Iptc.Envelope.CharacterSet"));
        QCOMPARE(QString::fromUtf8(tool("exiftool", {"-s3", "-IPTC:City", out})).trimmed(),
                 QString::fromUtf8("München"));
    }
};

QTEST_GUILESS_MAIN(TestMetadataFlow)
#include "test_metadata_flow.moc"
