// Drives the headless runner the way the checks and benchmarks do.
#include "LoaderSearchFixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vips/vips8>

namespace {

QString runnerPath() {
    return qEnvironmentVariable("VANTRELL_BINARY_DIR") + "/bench/vantrell-run";
}

struct Run {
    int exitCode = -1;
    QStringList lines;
    QString err;
};

// env: NAME=VALUE pairs added to the environment.
Run runRunner(const QStringList& args, const QString& home = {}, const QStringList& env = {}) {
    QProcess p;
    if (!home.isEmpty() || !env.isEmpty()) {
        auto e = QProcessEnvironment::systemEnvironment();
        if (!home.isEmpty()) {
            e.insert("HOME", home);
            e.insert("XDG_DATA_HOME", home + "/.local/share");
        }
        for (const QString& pair : env)
            e.insert(pair.section('=', 0, 0), pair.section('=', 1));
        p.setProcessEnvironment(e);
    }
    p.start(runnerPath(), args);
    p.waitForFinished(300000);
    Run r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    r.err = QString::fromUtf8(p.readAllStandardError());
    // 2 is a bad argument; anything else but 0 is the runner's (or a sanitizer's) own failure.
    if (r.exitCode != 0 && r.exitCode != 2) qWarning().noquote() << "runner's stderr:" << r.err;
    return r;
}

// photo converted alone to PNG into dir with the given settings; its output, or no image.
vips::VImage convertToPng(const QString& photo, const QString& dir, const QStringList& sets) {
    QStringList args{"--set", "encodeFormat=2"};
    for (const QString& s : sets)
        args << "--set" << s;
    QDir().mkpath(dir);
    const Run r = runRunner(args << "--out" << dir << photo);
    if (r.lines.isEmpty() || r.lines.last() != "converted 1, failed 0") return vips::VImage();
    const QString png = QDir(dir).filePath(QFileInfo(photo).completeBaseName() + ".png");
    return vips::VImage::new_from_file(png.toUtf8().constData());
}

QString exiv2(const QStringList& args) {
    QProcess p;
    p.start("exiv2", args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A JPEG, a PNG and a TIFF; the JPEG carries an Exif original date.
void makeSources(const QString& dir) {
    vips::VImage img = vips::VImage::black(23, 13, vips::VImage::option()->set("bands", 3))
                           .linear(1, 90)
                           .cast(VIPS_FORMAT_UCHAR);
    img.jpegsave((dir + "/a.jpg").toUtf8().constData());
    img.pngsave((dir + "/b.png").toUtf8().constData());
    img.tiffsave((dir + "/c.tiff").toUtf8().constData());
    exiv2({"-M", "set Exif.Photo.DateTimeOriginal 2001:02:03 04:05:06", dir + "/a.jpg"});
}

QByteArray le16(quint16 v) {
    return QByteArray(1, char(v & 0xFF)) + char(v >> 8);
}
QByteArray le32(quint32 v) {
    return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16));
}

// The JPEG with one more segment right after its start marker.
QByteArray withSegment(const QByteArray& jpeg, int marker, const QByteArray& payload) {
    const int len = int(payload.size()) + 2;
    QByteArray seg;
    seg.append(char(0xFF)).append(char(marker)).append(char(len >> 8)).append(char(len & 0xFF));
    return jpeg.left(2) + seg + payload + jpeg.mid(2);
}

// Photos whose metadata the metadata library finds broken, each its own way: Exif directories
// out of bounds, too long, looping, of unknown types; an XMP packet that is no XML; an IPTC
// record cut short. Their pictures are whole.
QStringList writeMalformedMetadata(const QString& dir) {
    const QString base = dir + "/base.jpg";
    vips::VImage::xyz(96, 64)[0]
        .bandjoin(80)
        .bandjoin(140)
        .cast(VIPS_FORMAT_UCHAR)
        .jpegsave(base.toUtf8().constData());
    QFile f(base);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray jpeg = f.readAll();
    f.close();
    QFile::remove(base);
    const QByteArray ii("II*\0", 4), exif("Exif\0\0", 6);
    const QList<std::pair<QString, QByteArray>> rows = {
        {"ifd-past-the-end", withSegment(jpeg, 0xE1, exif + ii + le32(0xFFFFFFF0))},
        {"ifd-count-beyond",
         withSegment(jpeg, 0xE1, exif + ii + le32(8) + le16(0xFFFF) + QByteArray(12, '\x01'))},
        {"entry-2g", withSegment(jpeg, 0xE1,
                                 exif + ii + le32(8) + le16(1) + le16(0x010F) + le16(2) + le32(0x7FFFFFFF) +
                                     le32(0x7FFFFFF0) + le32(0))},
        {"exif-ifd-loop",
         withSegment(jpeg, 0xE1,
                     exif + ii + le32(8) + le16(1) + le16(0x8769) + le16(4) + le32(1) + le32(8) + le32(0))},
        {"unknown-type", withSegment(jpeg, 0xE1,
                                     exif + ii + le32(8) + le16(1) + le16(0x9003) + le16(99) + le32(20) +
                                         le32(26) + le32(0))},
        {"xmp-not-xml",
         withSegment(jpeg, 0xE1,
                     QByteArray("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta><rdf:RDF><unclosed")},
        {"iptc-cut-short",
         withSegment(jpeg, 0xED,
                     QByteArray("Photoshop 3.0\0", 14) + "8BIM" + QByteArray("\x04\x04", 2) +
                         QByteArray(2, '\0') + QByteArray("\0\0\0\x40", 4) +
                         QByteArray("\x1c\x02\x19\x7f\xf0"
                                    "ab",
                                    7))},
    };
    QStringList paths;
    for (const auto& [name, bytes] : rows) {
        const QString path = dir + "/" + name + ".jpg";
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return {};
        paths << path;
    }
    return paths;
}

} // namespace

class TestRunner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(QFile::exists(runnerPath()), qPrintable(runnerPath()));
        VIPS_INIT("test");
    }

    void badArguments_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("unknown name") << QStringList{"--set", "noSuchField=1", "--out", "/tmp", "x.jpg"};
        QTest::newRow("bad switch value") << QStringList{"--set", "copyEXIF=yes", "--out", "/tmp", "x.jpg"};
        QTest::newRow("no out") << QStringList{"x.jpg"};
        QTest::newRow("bad date") << QStringList{"--date", "yesterday", "--out", "/tmp", "x.jpg"};
        QTest::newRow("unknown option") << QStringList{"--fast", "--out", "/tmp", "x.jpg"};
        QTest::newRow("no jobs") << QStringList{"--jobs", "0", "--out", "/tmp", "x.jpg"};
        QTest::newRow("jobs not a number") << QStringList{"--jobs", "all", "--out", "/tmp", "x.jpg"};
        QTest::newRow("no decode limit") << QStringList{"--decode-limit", "0", "--out", "/tmp", "x.jpg"};
    }
    void badArguments() {
        QFETCH(QStringList, args);
        const Run r = runRunner(args);
        QCOMPARE(r.exitCode, 2);
        QVERIFY(!r.err.isEmpty());
    }

    // The text watermark switched on alone stamps the text the settings window starts with.
    void textWatermarkStampsTheDefaultText() {
        QTemporaryDir src, out;
        const QString photo = src.filePath("IMG_2231.jpg");
        vips::VImage xy = vips::VImage::xyz(1200, 800);
        (xy[0] * (60.0 / 1200))
            .bandjoin(xy[1] * (80.0 / 800))
            .bandjoin(90)
            .cast(VIPS_FORMAT_UCHAR)
            .jpegsave(photo.toUtf8().constData(), vips::VImage::option()->set("Q", 92));
        auto convert = [&](const QString& name, const QStringList& sets) {
            return convertToPng(photo, out.filePath(name), sets);
        };
        const vips::VImage plain = convert("plain", {});
        const vips::VImage stamped = convert("default", {"encodeTextWatermark=1"});
        const vips::VImage named =
            convert("named", {"encodeTextWatermark=1", "WatermarkTXT=Vantrell Watermark"});
        QVERIFY(plain.width() == 1200 && stamped.width() == 1200 && named.width() == 1200);
        // Something light is stamped on the dark picture, and it is that text.
        QVERIFY(((stamped - plain).abs() > 60).bandor().avg() > 0.5);
        QCOMPARE((stamped - named).abs().max(), 0.0);
    }

    // "Print EXIF date as text" on a PNG, which holds no Exif date: the text is stamped instead,
    // or the image watermark when that is on, each as without the date box.
    void chosenDateOnAPngStampsTheTextOrThePicture() {
        QTemporaryDir src, out;
        const QString photo = src.filePath("scan.png"), mark = src.filePath("mark.png");
        vips::VImage xy = vips::VImage::xyz(640, 400);
        (xy[0] * (60.0 / 640))
            .bandjoin(xy[1] * (80.0 / 400))
            .bandjoin(90)
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(photo.toUtf8().constData());
        vips::VImage::black(120, 80, vips::VImage::option()->set("bands", 3))
            .linear({0, 0, 0}, {240, 30, 30})
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(mark.toUtf8().constData());
        auto convert = [&](const QString& name, const QStringList& sets) {
            return convertToPng(photo, out.filePath(name), sets);
        };
        const QStringList hello{"encodeTextWatermark=1", "WatermarkTXT=Hello"};
        const QStringList picture{"encodeImageWatermark=1", "EncodeVideoWaterMarkFile=" + mark};
        const QStringList date{"encodeaddWatermarkDate=1"};
        const vips::VImage plain = convert("plain", {});
        const vips::VImage typed = convert("typed", hello);
        const vips::VImage dated = convert("dated", hello + date);
        const vips::VImage otherText = convert("other", {"encodeTextWatermark=1"});
        const vips::VImage stamped = convert("picture", picture);
        const vips::VImage datedPicture = convert("dated-picture", hello + date + picture);
        for (const vips::VImage* im : {&plain, &typed, &dated, &otherText, &stamped, &datedPicture})
            QCOMPARE(im->width(), 640);
        // "Hello" is stamped: light on the dark picture, exactly as without the date box, and
        // not the text the window starts with.
        QVERIFY(((dated - plain).abs() > 60).bandor().avg() > 0.5);
        QCOMPARE((dated - typed).abs().max(), 0.0);
        QVERIFY((dated - otherText).abs().max() > 60);
        // The image watermark comes before the text, as without the date box.
        QCOMPARE((datedPicture - stamped).abs().max(), 0.0);
        QVERIFY((datedPicture - dated).abs().max() > 60);
    }

    // The metadata library's remarks on broken metadata go to the program's log, which is quiet
    // unless its logging rule asks for them: nothing of them on stderr, whatever is written.
    void brokenMetadataLeavesStderrQuiet_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("copy");
        for (const char* format : {"1", "2", "3"})
            for (const char* copy : {"0", "1"})
                QTest::addRow("format %s, copy metadata %s", format, copy) << format << copy;
    }
    void brokenMetadataLeavesStderrQuiet() {
        QFETCH(QString, format);
        QFETCH(QString, copy);
        QTemporaryDir src, out;
        const QStringList malformed = writeMalformedMetadata(src.path());
        QVERIFY(!malformed.isEmpty());
        QStringList sources = malformed;
        const QDir findings(qEnvironmentVariable("VANTRELL_SOURCE_DIR") + "/tests/data/fuzz");
        for (const QString& name : findings.entryList(QDir::Files))
            sources << findings.filePath(name);
        const QStringList args =
            QStringList{"--set", "encodeFormat=" + format, "--set", "copyEXIF=" + copy, "--out", out.path()} +
            sources;
        const Run quiet = runRunner(args, {}, {"QT_LOGGING_RULES="});
        QCOMPARE(quiet.exitCode, 0);
        for (const QString& path : malformed) // the photos themselves convert
            QVERIFY2(quiet.lines.filter(QRegularExpression("^ok\t" + QRegularExpression::escape(path) + "\t"))
                             .size() == 1,
                     qPrintable(quiet.lines.join('\n')));
        // exiv2's own handler writes "Error: ...", "Warning: ..." lines.
        const QRegularExpression exiv2Line("^(Error|Warning|Info|Debug): |exiv2",
                                           QRegularExpression::MultilineOption);
        QVERIFY2(!quiet.err.contains(exiv2Line), qPrintable(quiet.err));

        // Asked for, they are there, through the log.
        QDir(out.path()).removeRecursively();
        const Run told = runRunner(args, {}, {"QT_LOGGING_RULES=vantrell.metadata.debug=true"});
        QCOMPARE(told.exitCode, 0);
        QVERIFY2(told.err.contains(QRegularExpression("^vantrell\\.metadata: exiv2 error ",
                                                      QRegularExpression::MultilineOption)),
                 qPrintable(told.err));
        QVERIFY2(
            !told.err.contains(QRegularExpression("^(Error|Warning): ", QRegularExpression::MultilineOption)),
            qPrintable(told.err));
    }

    // A camera's JPEG cut off half way through its picture data is reported as cut off, also when
    // padding between its segments hides the cut from a look at its structure, and also when it
    // is reduced while it is read.
    void cutOffPhotoIsReportedAsCutOff() {
        QTemporaryDir src, out;
        const QString whole = src.filePath("whole.jpg");
        vips::VImage::gaussnoise(800, 600, vips::VImage::option()->set("sigma", 30.0)->set("mean", 120.0))
            .bandjoin(90)
            .bandjoin(60)
            .cast(VIPS_FORMAT_UCHAR)
            .jpegsave(whole.toUtf8().constData());
        exiv2({"-M", "set Exif.Image.Make Canon", "-M", "set Exif.Photo.DateTimeOriginal 2019:07:14 18:03:22",
               whole});
        QFile f(whole);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray jpeg = f.readAll();
        f.close();
        const qsizetype sos = jpeg.indexOf(QByteArrayView("\xFF\xDA", 2));
        const qsizetype data = sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
        const qsizetype end = jpeg.lastIndexOf(QByteArrayView("\xFF\xD9", 2));
        QVERIFY(sos > 0 && end > data);
        QByteArray cut = jpeg.left(data + (end - data) / 2);
        const QString plain = src.filePath("IMG_0001.JPG"), padded = src.filePath("IMG_0002.JPG");
        QFile p1(plain), p2(padded);
        QVERIFY(p1.open(QIODevice::WriteOnly) && p1.write(cut) == cut.size());
        p1.close();
        cut.insert(4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5])), QByteArray(16, '\0'));
        QVERIFY(p2.open(QIODevice::WriteOnly) && p2.write(cut) == cut.size());
        p2.close();
        for (const QStringList& sets :
             {QStringList{}, QStringList{"--set", "encodeResolution=3", "--set", "encoderencodeWidth=200",
                                         "--set", "encoderencodeHeight=200"}}) {
            const Run r =
                runRunner(sets + QStringList{"--set", "encodeFormat=2", "--out", out.path(), plain, padded});
            QCOMPARE(r.lines.value(0),
                     "failed\t" + plain +
                         "\t\"IMG_0001.JPG\" is cut off: the file ends before its image data.");
            QCOMPARE(r.lines.value(1),
                     "failed\t" + padded +
                         "\t\"IMG_0002.JPG\" is cut off: the file ends before its image data.");
            QCOMPARE(r.lines.value(2), QString("converted 0, failed 2"));
        }
    }

    void everyFormatWithAndWithoutMetadata_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("ext");
        const char* exts[] = {".jpg", ".png", ".tiff", ".gif", ".bmp",
                              ".tga", ".jp2", ".pict", ".psd", ".pdf"};
        for (int f = 1; f <= 10; ++f)
            QTest::newRow(exts[f - 1]) << f << QString(exts[f - 1]);
    }
    void everyFormatWithAndWithoutMetadata() {
        QFETCH(int, format);
        QFETCH(QString, ext);
        QTemporaryDir src, out;
        makeSources(src.path());
        for (int copy = 0; copy <= 1; ++copy) {
            const QString outDir = out.filePath(QString::number(copy));
            const Run r = runRunner({"--set", QString("encodeFormat=%1").arg(format), "--set",
                                     QString("copyEXIF=%1").arg(copy), "--out", outDir, src.path()});
            QCOMPARE(r.exitCode, 0);
            QCOMPARE(r.lines.last(), QString("converted 3, failed 0"));
            for (const QString& line : r.lines.mid(0, 3)) {
                const QStringList parts = line.split('\t');
                QCOMPARE(parts.value(0), QString("ok"));
                QVERIFY2(parts.value(2).endsWith(ext), qPrintable(line));
                QVERIFY(QFileInfo(parts.value(2)).size() > 0);
            }
            if (format == 1) {
                const QString tags = exiv2({"-pa", outDir + "/a.jpg"});
                QCOMPARE(tags.contains("2001:02:03 04:05:06"), copy == 1);
            }
        }
    }

    void failuresAreReportedAndTheRunEnds() {
        QTemporaryDir src, out;
        makeSources(src.path());
        const Run r = runRunner({"--out", out.path(), src.filePath("a.jpg"), src.filePath("missing.png")});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.last(), QString("converted 1, failed 1"));
        QVERIFY(r.lines.filter(QRegularExpression("^failed\t.*missing.png\t.+")).size() == 1);
    }

    void neverWritesThroughALinkedSubFolder() {
        // OUT/Web links to a folder elsewhere: every file fails with the reason, nothing lands there.
        QTemporaryDir src, out, elsewhere;
        makeSources(src.path());
        QVERIFY(QFile::link(elsewhere.path(), out.filePath("Web")));
        const Run r = runRunner({"--set", "DestinationFolderName=Web", "--out", out.path(), src.path()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.last(), QString("converted 0, failed 3"));
        QCOMPARE(r.lines.filter(QRegularExpression("^failed\t.*\tthe sub-folder .*Web” is a symbolic link"))
                     .size(),
                 3);
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // A sub-folder of its own is made and written into.
        const Run sized =
            runRunner({"--set", "DestinationFolderName=Sized", "--out", out.path(), src.path()});
        QCOMPARE(sized.lines.last(), QString("converted 3, failed 0"));
        QVERIFY(QFileInfo(out.filePath("Sized/a.jpg")).isFile());
    }

    void namesAsTheyCome_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printed");
        // 244 bytes: a legal name, whose temporary name must be cut by bytes.
        const QString cjk = QString(80, QChar(0x5199)) + ".jpg";
        QTest::newRow("80 CJK characters") << cjk << cjk;
        QTest::newRow("a tab and a newline") << "beach\tday\none.jpg"
                                             << "beach\\tday\\none.jpg";
        QTest::newRow("a backslash and a bell") << "back\\slash\a.jpg"
                                                << "back\\\\slash\\x07.jpg";
    }
    void namesAsTheyCome() {
        QFETCH(QString, name);
        QFETCH(QString, printed);
        QTemporaryDir src, out;
        makeSources(src.path());
        QVERIFY(QFile::rename(src.filePath("a.jpg"), src.filePath(name)));
        const Run r = runRunner({"--set", "encodeFormat=1", "--out", out.path(), src.filePath(name)});
        QCOMPARE(r.exitCode, 0);
        // One line for the file, escaped, then the count.
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.lines.last(), QString("converted 1, failed 0"));
        QCOMPARE(r.lines.first().split('\t'),
                 QStringList({"ok", src.filePath(printed), out.filePath(printed)}));
        QVERIFY(QFileInfo(out.filePath(name)).size() > 0);
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{name});
    }

    // Files on which vips' loader search never ends fail each within the decoder helper's limit,
    // and the photos between and after them are converted.
    void filesNoLoaderSearchEndsOnFailAlone() {
        QTemporaryDir src, out;
        makeSources(src.path());
        QVERIFY(QFile::copy(src.filePath("a.jpg"), src.filePath("d.jpg")));
        const QStringList odd = searchfixtures::writeAll(src.filePath("odd"));
        QCOMPARE(odd.size(), 5);
        const QStringList photos = {src.filePath("a.jpg"), src.filePath("b.png"), src.filePath("c.tiff"),
                                    src.filePath("d.jpg")};
        const QStringList sources = {photos[0], odd[0], photos[1], odd[1],   odd[2],
                                     photos[2], odd[3], odd[4],    photos[3]};
        const Run r =
            runRunner(QStringList{"--decode-limit", "4", "--jobs", "4", "--out", out.path()} + sources);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.size(), sources.size() + 1);
        QCOMPARE(r.lines.last(), QString("converted 4, failed 5"));
        for (const QString& line : r.lines.mid(0, sources.size())) {
            const QStringList parts = line.split('\t');
            const QString source = parts.value(1);
            QVERIFY2(sources.contains(source), qPrintable(line));
            if (photos.contains(source)) {
                QCOMPARE(parts.value(0), QString("ok"));
                QVERIFY(QFileInfo(parts.value(2)).size() > 0);
                continue;
            }
            QCOMPARE(parts.value(0), QString("failed"));
            if (!source.endsWith("cut.svgz"))
                QVERIFY2(parts.value(2).contains(
                             "the image could not be decoded (its decoder did not finish within 4 s)"),
                         qPrintable(line));
            else
                QVERIFY2(parts.value(2).startsWith("Cannot read \"cut.svgz\""), qPrintable(line));
        }
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), 4);
    }

    // A folder source brings what a drop of it brings, in the same order: links inside it are
    // passed over (a dangling one, a loop) and the pictures around them are converted.
    void folderSourceIsScannedAsADrop() {
        QTemporaryDir src, out;
        makeSources(src.path());
        QVERIFY(QFile::link("/nonexistent/photo.jpg", src.filePath("b dangling.jpg")));
        QVERIFY(QFile::link(src.path(), src.filePath("b loop")));
        QVERIFY(QDir().mkpath(src.filePath("d sub")));
        QVERIFY(QFile::copy(src.filePath("a.jpg"), src.filePath("d sub/e.jpg")));
        const Run r = runRunner({"--set", "encodeFormat=2", "--out", out.path(), src.path()});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines.last(), QString("converted 4, failed 0"));
        QStringList sources;
        for (const QString& line : r.lines.mid(0, r.lines.size() - 1)) {
            const QStringList parts = line.split('\t');
            QCOMPARE(parts.value(0), QString("ok"));
            sources << QDir(src.path()).relativeFilePath(parts.value(1));
        }
        QCOMPARE(sources, (QStringList{"d sub/e.jpg", "c.tiff", "b.png", "a.jpg"}));
    }

    void trashMovesOnlyConvertedSources() {
        QTemporaryDir home, src, out;
        makeSources(src.path());
        const Run r = runRunner({"--trash", "--out", out.path(), src.filePath("a.jpg")}, home.path());
        QCOMPARE(r.lines.last(), QString("converted 1, failed 0"));
        QVERIFY(!QFile::exists(src.filePath("a.jpg")));
        QVERIFY(QFile::exists(home.path() + "/.local/share/Trash/files/a.jpg"));
    }

    // The levels the histogram page would keep: the red input range 50..200 stretched onto
    // 0..255, green and blue as they were.
    void levelsFromTheCommandLine() {
        QTemporaryDir src, out;
        const QString photo = src.filePath("ramp.png");
        vips::VImage x = vips::VImage::xyz(256, 4)[0];
        vips::VImage::bandjoin({x, 255 - x, x * 0 + 90})
            .cast(VIPS_FORMAT_UCHAR)
            .pngsave(photo.toUtf8().constData());
        const Run r = runRunner({"--set", "encodeFormat=2", "--levels", "InRangeRedMin=50,InRangeRedMax=200",
                                 "--out", out.path(), photo});
        QCOMPARE(r.lines.last(), QString("converted 1, failed 0"));
        vips::VImage o = vips::VImage::new_from_file(out.filePath("ramp.png").toUtf8().constData());
        for (int v : {0, 50, 51, 125, 199, 200, 255}) {
            const auto px = o.getpoint(v, 1);
            const double expected = std::clamp(std::round((v - 50) * 255.0 / 150.0), 0.0, 255.0);
            QCOMPARE(px[0], expected);
            QCOMPARE(px[1], 255.0 - v);
            QCOMPARE(px[2], 90.0);
        }
        // A name that is no range, or a value off the scale, is a bad argument.
        QCOMPARE(runRunner({"--levels", "InRangeRed=5", "--out", out.path(), photo}).exitCode, 2);
        QCOMPARE(runRunner({"--levels", "OutRangeBlueMax=300", "--out", out.path(), photo}).exitCode, 2);
    }

    // A 4000 x 3000 photo halved, turned a quarter clockwise and stamped: 1500 x 2000, with the
    // source's top-left corner now at the top right and the text at the bottom right.
    void scaleTurnAndStamp() {
        QTemporaryDir src, out;
        const QString photo = src.filePath("big.jpg");
        vips::VImage xy = vips::VImage::xyz(4000, 3000);
        vips::VImage topLeft = (xy[0] < 2000) & (xy[1] < 1500);
        vips::VImage red = vips::VImage::black(4000, 3000, vips::VImage::option()->set("bands", 3)) +
                           std::vector<double>{220, 20, 20};
        vips::VImage blue = vips::VImage::black(4000, 3000, vips::VImage::option()->set("bands", 3)) +
                            std::vector<double>{20, 20, 160};
        topLeft.ifthenelse(red, blue).cast(VIPS_FORMAT_UCHAR).jpegsave(photo.toUtf8().constData());
        const Run r = runRunner({"--set", "encodeFormat=2",
                                 "--set", "encodeResolution=1",
                                 "--set", "encodeUnit=1",
                                 "--set", "encoderencodeWidth=50",
                                 "--set", "encodeRotate=1",
                                 "--set", "encodeTextWatermark=1",
                                 "--set", "WatermarkTXT=Vantrell",
                                 "--set", "VideoWatermarkPos=5",
                                 "--set", "encoderWatermarktransparency=100",
                                 "--out", out.path(),
                                 photo});
        QCOMPARE(r.lines.last(), QString("converted 1, failed 0"));
        vips::VImage o = vips::VImage::new_from_file(out.filePath("big.png").toUtf8().constData());
        QCOMPARE(o.width(), 1500);
        QCOMPARE(o.height(), 2000);
        QVERIFY(o.getpoint(1300, 200)[0] > 180); // red: the source's top left
        QVERIFY(o.getpoint(200, 1800)[2] > 120); // blue
        QVERIFY(o.getpoint(200, 1800)[0] < 60);
        // White text, 120 pixels high for size 96, ending 10 pixels from the corner.
        QVERIFY(o.extract_area(1000, 1870, 490, 120)[1].max() > 200);
        QVERIFY(o.extract_area(1000, 1990, 490, 10)[1].max() < 80); // the bottom margin stays blue
    }
};

QTEST_GUILESS_MAIN(TestRunner)
#include "test_runner.moc"
