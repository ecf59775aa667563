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

EngineSettings defaults() {
    EngineSettings s = EngineSettings::windowDefaults();
    s.encodeFormat = 1;
    return s;
}

FileContext context(const QString& out) {
    FileContext c;
    c.outputFolder = out;
    c.dateValue = QDateTime(QDate(2014, 3, 5), QTime(15, 4, 5));
    return c;
}

QString convert(const EngineSettings& s, const FileContext& c, const QString& src, const QString& ext = ".jpg",
                const QString& type = "public.jpeg") {
    const FileResult r = convertToFile(s, c, src, ext, type);
    if (!r.ok) qWarning() << "conversion failed:" << r.reason;
    return r.ok ? r.output : QString();
}

QString tags(const QString& path) { return QString::fromUtf8(fixtures::run("exiv2", {"-pa", path})); }

QString profileName(const QString& path) {
    imaging::ImageSource src(path);
    return src.propertiesAtIndex(0)->lookup(Key::ProfileName).toString();
}

} // namespace

class TestConvertFile : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString tagged_;

private Q_SLOTS:
    void initTestCase() {
        tagged_ = dir_.filePath("tagged.jpg");
        QVERIFY(fixtures::taggedJpeg(tagged_));
    }

    void exifDateText() { QCOMPARE(engine::exifDateText(context({}).dateValue), QString("2014:03:05 15:04:05")); }

    void colourRule_data() {
        QTest::addColumn<QString>("profile"); // "" none, "srgb", "other"
        QTest::addColumn<bool>("rotate");
        QTest::addColumn<QString>("expected"); // the output's profile name begins with it; "-" none
        QTest::newRow("sRGB profile") << "srgb" << false << "sRGB";
        QTest::newRow("sRGB profile, rotated") << "srgb" << true << "sRGB";
        QTest::newRow("no profile: colour model RGB") << "" << false << "Generic RGB";
        QTest::newRow("other profile kept") << "other" << false << "Generic RGB"; // the fixture's other one
    }
    void colourRule() {
        QFETCH(QString, profile);
        QFETCH(bool, rotate);
        QFETCH(QString, expected);
        QTemporaryDir out;
        const QString src = out.filePath("src.png");
        vips::VImage im = fixtures::gradient(31, 17);
        if (profile == "srgb") im = fixtures::withProfile(im, imaging::ColorSpace::sRGB().icc());
        // A profile whose name begins with neither "sRGB" nor "RGB" keeps what the chain gave it.
        if (profile == "other") im = fixtures::withProfile(im, imaging::ColorSpace::genericRGB().icc());
        im.pngsave(src.toUtf8().constData());
        EngineSettings s = defaults();
        s.encodeRotate = rotate ? 1 : 0;
        const QString o = convert(s, context(out.path()), src);
        QVERIFY(!o.isEmpty());
        QVERIFY2(profileName(o).startsWith(expected), qPrintable(profileName(o)));
    }

    void greySourceKeepsItsSpaceUnlessRedrawn() {
        QTemporaryDir out;
        const QString src = out.filePath("grey.png");
        fixtures::gradient(31, 17, 1).pngsave(src.toUtf8().constData());
        EngineSettings s = defaults();
        s.encodeFormat = 2;
        const QString plain = convert(s, context(out.path()), src, ".png", "public.png");
        QVERIFY(profileName(plain).isEmpty());
        s.encodeRotate = 2;
        s.EncodeOverwriteFiles = true;
        const QString turned = convert(s, context(out.path()), src, ".png", "public.png");
        QVERIFY(profileName(turned).startsWith("sRGB"));
    }

    void metadataCopiedWithChanges() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodereChangeDate = true;
        s.encoderencoderemoveGPS = true;
        s.encodedpi = 1;
        s.encodeNewDPI = "150";
        const QString o = convert(s, context(out.path()), tagged_);
        const QString t = tags(o);
        QVERIFY2(t.contains(QRegularExpression("Exif.Photo.DateTimeOriginal\\s+Ascii\\s+20\\s+2014:03:05 15:04:05")),
                 qPrintable(t));
        QVERIFY(t.contains(QRegularExpression("Exif.Photo.DateTimeDigitized\\s+Ascii\\s+20\\s+2014:03:05 15:04:05")));
        QVERIFY(t.contains(QRegularExpression("Exif.Image.DateTime\\s+Ascii\\s+20\\s+2014:03:05 15:04:05")));
        QVERIFY(!t.contains("GPS"));
        QVERIFY(t.contains("Iptc.Application2.City"));
        imaging::ImageSource back(o);
        QCOMPARE(back.propertiesAtIndex(0)->lookup(Key::DPIWidth).toDouble(), 150.0);
    }

    void exifRemovalTakesTheNewDateAlong() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.encodereChangeDate = true;
        s.encodeencoderemoveEXIF = true;
        const QString o = convert(s, context(out.path()), tagged_);
        QVERIFY(!tags(o).contains("Exif.Photo"));
    }

    void copyOffWritesNoMetadataNoDateNoDpi() {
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
        fixtures::gradient(31, 17).pngsave(src.toUtf8().constData(),
                                           vips::VImage::option()->set("xres", 72 / 25.4)->set("yres", 72 / 25.4));
        EngineSettings s = defaults();
        s.encodedpi = 1;
        s.encodeNewDPI = "300";
        const QString o = convert(s, context(out.path()), src, ".png", "public.png");
        imaging::ImageSource back(o);
        auto p = back.propertiesAtIndex(0);
        QCOMPARE(qRound(p->lookup(Key::DPIWidth).toDouble()), 300);
        QCOMPARE(qRound(p->child(Key::PNGDictionary)->lookup(Key::PNGXPixelsPerMeter).toDouble()), 11811);
    }

    void qualityReachesJpeg() {
        QTemporaryDir out;
        EngineSettings s = defaults();
        s.compressionValue = 0.2;
        const QString low = convert(s, context(out.path()), tagged_);
        s.compressionValue = 0.95;
        const QString high = convert(s, context(out.path()), tagged_);
        QVERIFY(QFileInfo(low).size() < QFileInfo(high).size());
    }

    void severalImagesGiveTheFirst() {
        QTemporaryDir out;
        const QString src = out.filePath("pages.tiff");
        vips::VImage a = fixtures::gradient(20, 10);
        vips::VImage pages = a.join(a.invert(), VIPS_DIRECTION_VERTICAL).copy();
        pages.set("page-height", 10);
        pages.tiffsave(src.toUtf8().constData());
        EngineSettings s = defaults();
        s.encodeFormat = 2;
        const QString o = convert(s, context(out.path()), src, ".png", "public.png");
        vips::VImage back = vips::VImage::new_from_file(o.toUtf8().constData());
        QCOMPARE(back.height(), 10);
        QCOMPARE(back.getpoint(0, 0)[0], a.getpoint(0, 0)[0]);
    }
};

QTEST_GUILESS_MAIN(TestConvertFile)
#include "test_convertfile.moc"
