/*
 * Checks that a nested dictionary is shared with its parent, that value and remove throw for an
 * absent key while lookup returns the given default, and that deepCopy separates the nested
 * levels.
 */
#include "platform/Dictionary.h"

#include <QtTest>

using platform::Dictionary;
using platform::KeyNotFound;

class TestDictionary : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nestedIsHeldByReference() {
        auto outer = Dictionary::create();
        auto exif = Dictionary::create();
        outer->setChild("{Exif}", exif);
        outer->child("{Exif}")->setValue("DateTimeOriginal", "2014:03:05 15:04:05");
        QCOMPARE(exif->value("DateTimeOriginal").toString(), QString("2014:03:05 15:04:05"));
    }
    void absentKeyFails() {
        Dictionary d;
        QVERIFY_THROWS_EXCEPTION(KeyNotFound, d.value("x"));
        QVERIFY_THROWS_EXCEPTION(KeyNotFound, d.remove("x"));
        QCOMPARE(d.lookup("x", 72).toInt(), 72);
        QVERIFY(!d.child("x"));
    }
    void deepCopyIsIndependent() {
        auto outer = Dictionary::create();
        outer->setChild("{TIFF}", Dictionary::create());
        auto copy = outer->deepCopy();
        // A copy of the outer level alone would still share the nested dictionary, and XResolution
        // would then show up in the original too.
        copy->child("{TIFF}")->setValue("XResolution", 300.0);
        QVERIFY(!outer->child("{TIFF}")->hasKey("XResolution"));
    }
};

QTEST_GUILESS_MAIN(TestDictionary)
#include "test_dictionary.moc"
