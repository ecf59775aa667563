/*
 * Checks the two built-in colour spaces and how profile bytes that cannot be read are handled.
 * Each data row picks a space, whose name, description and round trip through its ICC bytes are
 * compared. Its tone curve is then measured by converting a grey picture to Lab through vips,
 * which must be initialised first.
 */
#include "imaging/SourceFixtures.h"

#include "imaging/ColorSpace.h"

#include <QtTest>

using namespace imaging;

class TestColorSpace : public QObject {
    Q_OBJECT

    // L* of a mid grey (128) taken through the profile: shows the profile's tone curve.
    static double lightnessOfMidGrey(const ColorSpace& cs) {
        // Adding a constant gives a float image, so the cast restores 8-bit samples, where 128
        // means 128/255.
        vips::VImage grey =
            (vips::VImage::black(4, 4, vips::VImage::option()->set("bands", 3)) + 128)
                .cast(VIPS_FORMAT_UCHAR)
                .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        grey = fixtures::withProfile(grey, cs.icc());
        // With "embedded" set, the import uses the attached profile; band 0 of the Lab result is
        // L*.
        const vips::VImage lab = grey.icc_import(vips::VImage::option()->set("embedded", true));
        return lab.getpoint(1, 1)[0];
    }

private Q_SLOTS:
    void initTestCase() { ensureVips(); }

    void builtInProfiles_data() {
        QTest::addColumn<bool>("generic");
        QTest::addColumn<QString>("namePrefix");
        QTest::addColumn<double>("lightness");
        // sRGB 128 is 21.6 % linear (L* 53.6); gamma 1.8 makes it 28.9 % (L* 60.7).
        QTest::newRow("sRGB") << false << "sRGB" << 53.6;
        QTest::newRow("generic RGB") << true << "Generic RGB Profile" << 60.7;
    }
    void builtInProfiles() {
        QFETCH(bool, generic);
        QFETCH(QString, namePrefix);
        QFETCH(double, lightness);
        const ColorSpace cs = generic ? ColorSpace::genericRGB() : ColorSpace::sRGB();
        QVERIFY(!cs.isEmpty());
        QVERIFY2(cs.name().startsWith(namePrefix), qPrintable(cs.name()));
        QCOMPARE(iccDescription(cs.icc()), cs.name());
        QCOMPARE(ColorSpace::fromIcc(cs.icc()), cs);
        // The rows lie 7.1 apart, so a tolerance of 1.0 still tells the two curves apart.
        QVERIFY2(qAbs(lightnessOfMidGrey(cs) - lightness) < 1.0,
                 qPrintable(QString::number(lightnessOfMidGrey(cs))));
    }

    void unreadableProfiles() {
        QVERIFY(ColorSpace::fromIcc(QByteArray()).isEmpty());
        const QByteArray junk(300, 'x');
        const ColorSpace cs = ColorSpace::fromIcc(junk);
        QVERIFY(!cs.isEmpty()); // the bytes travel on; only the name is unknown
        QVERIFY(cs.name().isEmpty());
        // The ICC header alone takes 128 bytes, so this cut ends before the description text.
        QVERIFY(iccDescription(ColorSpace::sRGB().icc().left(200)).isEmpty());
        // Guards the round-trip comparison above against an equality that accepts everything.
        QVERIFY(!(ColorSpace::sRGB() == ColorSpace::genericRGB()));
    }
};

QTEST_GUILESS_MAIN(TestColorSpace)
#include "test_colorspace.moc"
