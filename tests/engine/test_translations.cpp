/*
 * Checks the table of interface strings and the lookup that static accessors make in it. The
 * table's keys are checked first, then the English defaults, then the lookup once translations are
 * installed. Installed strings are shared static state, so the defaults are read before anything
 * is installed.
 */
#include "core/Translations.h"

#include <QSet>
#include <QtTest>

class TestTranslations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The count is exact, so adding or removing an entry means changing it here too.
    void table() {
        int n = 0;
        const Translations::Entry* e = Translations::entries(&n);
        QCOMPARE(n, 122);
        QSet<QString> keys;
        for (int i = 0; i < n; ++i) {
            const QString key = QString::fromUtf8(e[i].key);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
            QVERIFY(key.startsWith("Translations."));
            // Only one key ends in a blank.
            QCOMPARE(key.endsWith(' '), key == "Translations._Sameasoriginal ");
        }
        QVERIFY(keys.contains("Translations.save"));
    }
    void defaults() {
        QCOMPARE(Translations::_90Clockwise(), QString::fromUtf8("90\u00B0 Clockwise"));
        QCOMPARE(Translations::_Copymetadata(), QString("Copy all Tag data (EXIF, GPS, IPTC, .. )"));
        QCOMPARE(Translations::_About(), QString("About Vantrell"));
        QCOMPARE(Translations::_Ready(), QString("Ready"));
        QCOMPARE(Translations::save(), QString("Save"));
        QCOMPARE(Translations::_CheckUpDate(), QString("Check For Updates..."));
    }
    void installedTranslationsUseExactKeys() {
        Translations::install({{"Translations._Sameasoriginal ", "Wie Original"},
                               {"Translations._menuImageSettings", "Bildeinstellungen"},
                               {"Translations._Sameasoriginal", "wrong key"}});
        // Both spellings were installed, differing only in the final blank; getting "Wie Original"
        // shows that the key is matched untrimmed.
        QCOMPARE(Translations::_Sameasoriginal(), QString("Wie Original"));
        QCOMPARE(Translations::_menuImageSettings(), QString("Bildeinstellungen"));
        // A key absent from the installed set still gives its English default.
        QCOMPARE(Translations::_ImageSettings(), QString("Image Settings"));
        Translations::install({});
    }
};

QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
