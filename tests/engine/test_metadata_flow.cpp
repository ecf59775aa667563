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

// exiv2's view of the Exif and IPTC tags: key -> "type value", repeated keys kept.
QMultiMap<QString, QString> tags(const QString& path) {
    QMultiMap<QString, QString> out;
    static const QRegularExpression line(QStringLiteral("^(\\S+)\\s+(\\S+)\\s*(.*)$"));
    for (const QString& l : QString::fromUtf8(tool("exiv2", {"-PEIkyt", path})).split('\n')) {
        const auto m = line.match(l);
        if (m.hasMatch()) out.insert(m.captured(1), m.captured(2) + ' ' + m.captured(3).trimmed());
    }
    return out;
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
        "Iptc.Envelope.CharacterSet"};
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
        QVERIFY(tags(m_dir.filePath("cam.jpg")).contains("Exif.Thumbnail.Compression"));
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
        // Readers see the upright tag too.
        // (ImageMagick reads no Exif orientation from JPEG 2000 or PSD; exiv2 showed the tag above.)
        if (source == "cam.jpg" && format != "7" && format != "9")
            QCOMPARE(QString::fromUtf8(tool("identify", {"-format", "%[orientation]", out + "[0]"})),
                     QString("TopLeft"));
    }

    // Without "Copy all Tag data" nothing of the source's metadata is written.
    void copyExifOff_data() {
        QTest::addColumn<QString>("format");
        for (const QString& f : kFormats)
            QTest::addRow("%s", qPrintable(f)) << f;
    }
    void copyExifOff() {
        QFETCH(QString, format);
        const QString out =
            convert(m_dir.filePath("cam.jpg"), outDir(), {"encodeFormat=" + format, "copyEXIF=0"});
        QVERIFY(!out.isEmpty());
        for (const QString& key : tags(out).uniqueKeys()) {
            QVERIFY2(!key.startsWith("Exif.Photo.") && !key.startsWith("Exif.GPSInfo.") &&
                         !key.startsWith("Iptc."),
                     qPrintable(key));
            QVERIFY2(key != "Exif.Image.Make" && key != "Exif.Image.Artist", qPrintable(key));
        }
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
    }

    // A new date sets the three Exif/TIFF date-times and no other date.
    void newDate_data() { copyExifOff_data(); }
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

    // Legacy IPTC text without a character-set marker is Latin-1: it must not turn into U+FFFD.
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
        QCOMPARE(tags(out).value("Iptc.Application2.City"), QString::fromUtf8("String München"));
        QCOMPARE(tags(out).value("Iptc.Envelope.CharacterSet").isEmpty(), false);
    }
};

QTEST_GUILESS_MAIN(TestMetadataFlow)
#include "test_metadata_flow.moc"
