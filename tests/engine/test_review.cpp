// Faults found in review of the batch loop: each case failed before its fix.
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"
#include "imaging/Image.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <vips/vips8>

namespace {

// Starts vips, then writes a 23 by 17 PNG whose three bands all hold 90 (black times 1 plus 90),
// and returns its path.
QString makePng(const QString& dir, const QString& name) {
    imaging::ensureVips();
    const QString p = QDir(dir).filePath(name);
    vips::VImage::black(23, 17, vips::VImage::option()->set("bands", 3))
        .linear(1, 90)
        .cast(VIPS_FORMAT_UCHAR)
        .pngsave(p.toUtf8().constData());
    return p;
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT
    QTemporaryDir data_; // the user's data folder, so the Trash is a private one
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(data_.isValid());
        // Set before any case runs, or the trashed sources would land in the Trash of whoever runs
        // the tests.
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
    }
    // Runs before each data row: these flags are static, so a value left by one row would reach
    // the next.
    void init() {
        GlobalProperties::cancelProcess = false;
        GlobalProperties::PrefKeepOriginalData = false;
    }
    // Runs even when a failed check returns early from the test, so the flag set there does not
    // leak.
    void cleanup() { GlobalProperties::PrefKeepOriginalData = false; }

    // Keeping dates and moving sources to the Trash together: the output takes the source's
    // date before the source goes, on both paths.
    void datesAreKeptWhenSourcesGoToTheTrash_data() {
        QTest::addColumn<bool>("combined");
        QTest::newRow("own output file") << false;
        QTest::newRow("combined document") << true;
    }
    void datesAreKeptWhenSourcesGoToTheTrash() {
        QFETCH(bool, combined);
        QTemporaryDir src, out;
        const QString first = makePng(src.path(), "first.png");
        const QString second = makePng(src.path(), "second.png");
        const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
        // Both sources get the same date, so the last check holds whichever of them dates the PDF.
        // A date in 2001 cannot be mistaken for the output's own write time.
        for (const QString& p : {first, second}) {
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        FileList list;
        list.append({first, second});
        GlobalProperties::setOutputFolder(out.path());
        GlobalProperties::PrefKeepOriginalData = true;
        auto e = std::make_shared<encoderEngine>(&list);
        // Replaces the whole settings part of the engine, so it must come before the single fields
        // set below.
        static_cast<engine::EngineSettings&>(*e) = engine::EngineSettings::windowDefaults();
        // The combined row pairs format 10 with encodePDFSeperated on and expects first.pdf, named
        // after the first source; the other row expects first.jpg.
        e->encodeFormat = combined ? 10 : 1;
        e->encodePDFSeperated = combined;
        e->PrefMovetotrash = true;
        e->start();
        // The results below are read only after the run has ended; a hung run fails here after 60
        // seconds.
        QVERIFY(e->wait(60000));
        QVERIFY(e->processDone);
        QVERIFY(e->failures().isEmpty());
        QVERIFY(!QFile::exists(first));
        QVERIFY(!QFile::exists(second));
        const QString output = out.filePath(combined ? "first.pdf" : "first.jpg");
        QVERIFY(QFileInfo(output).size() > 0);
        QCOMPARE(QFileInfo(output).lastModified(), old);
    }
};

QTEST_GUILESS_MAIN(TestReview)
#include "test_review.moc"
