// The file-list helpers' texts: the size format and the count label.
#include "batch/GlobalFunctions.h"

#include <QtTest>

class TestFileListHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sizeText_data() {
        QTest::addColumn<quint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0 has a trailing blank") << quint64(0) << "0 KB ";
        QTest::newRow("1") << quint64(1) << "1.0 B";
        QTest::newRow("1023") << quint64(1023) << "1023.0 B";
        QTest::newRow("1024") << quint64(1024) << "1.0 KB";
        QTest::newRow("1536") << quint64(1536) << "1.5 KB";
        QTest::newRow("just under a MB") << quint64(1048575) << "1024.0 KB";
        QTest::newRow("1 MB") << quint64(1048576) << "1.0 MB";
        QTest::newRow("1.5 MB") << quint64(1572864) << "1.5 MB";
        QTest::newRow("5 GB") << quint64(5) * (quint64(1) << 30) << "5.0 GB";
        QTest::newRow("2 TB") << (quint64(2) << 40) << "2.0 TB";
        QTest::newRow("largest") << ~quint64(0) << "16777216.0 TB";
    }
    void sizeText() {
        QFETCH(quint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(GlobalFunctions::ConvertToMB(bytes), text);
    }

    void countLabel_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << 0 << 0 << "No Files";
        QTest::newRow("empty, stale selection") << 0 << 2 << "No Files";
        QTest::newRow("one") << 1 << 0 << "1 File";
        QTest::newRow("one selected") << 1 << 1 << "1 File (1 Selected)";
        QTest::newRow("five, two selected") << 5 << 2 << "5 Files (2 Selected)";
        QTest::newRow("twelve") << 12 << 0 << "12 Files";
    }
    void countLabel() {
        QFETCH(int, files);
        QFETCH(int, selected);
        QFETCH(QString, text);
        QCOMPARE(GlobalFunctions::countText(files, selected), text);
    }
};

QTEST_GUILESS_MAIN(TestFileListHelpers)
#include "test_filelisthelpers.moc"
