/*
 * Runs whole batches of the conversion engine on its own thread and checks which files are
 * converted, passed over, cancelled or reported. A test writes small JPEGs, puts them in a
 * FileList, builds an engine on that list, starts it and waits for the thread to end before it
 * reads results. Those come from four places: the engine's outcomes and failures, the marks in the
 * list, the files in the output folder, and GlobalProperties. The last is global and outlives each
 * test, so the cancel flag and output folder have to be set anew before a batch starts.
 */
#include "TestWaits.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"
#include "imaging/Image.h"

#include <QTemporaryDir>
#include <QtTest>

#include <vips/vips8>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <thread>

namespace {

// Small JPEGs, each a different grey, named 01.jpg, 02.jpg...
QStringList makeSources(const QString& dir, int n) {
    // libvips must be initialised before the first image is built, and this helper makes the first
    // vips call of a test.
    imaging::ensureVips();
    QStringList out;
    for (int i = 0; i < n; ++i) {
        // The number is padded to two digits, so i = 0 gives 01.jpg and i = 9 gives 10.jpg.
        const QString p = QDir(dir).filePath(QString("%1.jpg").arg(i + 1, 2, 10, QChar('0')));
        // linear adds 20 * i to black and yields floats, hence the cast back to 8 bits. The grey
        // stays in range for up to 13 files (20 * 12 = 240).
        vips::VImage::black(17, 11, vips::VImage::option()->set("bands", 3))
            .linear(1, 20 * i)
            .cast(VIPS_FORMAT_UCHAR)
            .jpegsave(p.toUtf8().constData());
        out << p;
    }
    return out;
}

// The engine gets a bare pointer to the list, so the list has to outlive it. The tests declare the
// list first and the engine after it, which destroys them in the right order.
std::shared_ptr<encoderEngine> makeEngine(FileList* list) {
    auto e = std::make_shared<encoderEngine>(list);
    // The cast assigns only the settings part of the engine and leaves the rest, such as its list,
    // as constructed. It replaces every setting, so a test must make its own changes after this
    // call.
    static_cast<engine::EngineSettings&>(*e) = engine::EngineSettings::windowDefaults();
    e->encodeFormat = 2; // PNG
    return e;
}

// The flag is cleared first because a batch started with a cancel still set would stop early. A
// failed QVERIFY returns from this helper only; the calling test then goes on to its own checks.
void runToEnd(const std::shared_ptr<encoderEngine>& e) {
    GlobalProperties::cancelProcess = false;
    e->start();
    QVERIFY(e->wait(60000));
    QVERIFY(e->processDone);
}

} // namespace

class TestEngineLoop : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> outDir_;
    QString outPath() const { return outDir_->path(); }
private Q_SLOTS:
    // Qt Test calls this before every test function. Replacing the pointer deletes the previous
    // folder, so no output of an earlier test can satisfy a QFile::exists check in a later one.
    void init() {
        outDir_ = std::make_unique<QTemporaryDir>();
        GlobalProperties::setOutputFolder(outPath());
        GlobalProperties::cancelProcess = false;
    }

    void emptyList() {
        FileList list;
        // Both values are deliberately left over from an imaginary earlier batch: the run must
        // reset them even though it has no file to convert.
        GlobalProperties::setOpeninFinderFile("stale");
        GlobalProperties::fototeller = 7;
        auto e = makeEngine(&list);
        runToEnd(e);
        QCOMPARE(GlobalProperties::fototeller.load(), 0);
        QVERIFY(GlobalProperties::OpeninFinderFile().isEmpty());
    }

    // Two of three entries already carry the mark, so one conversion is counted, one outcome
    // recorded, and that outcome belongs to the third file. Its own mark is set by the batch.
    void readyEntriesAreSkipped() {
        QTemporaryDir src;
        FileList list;
        const auto ids = list.append(makeSources(src.path(), 3));
        list.setSubtitle(ids[0], "Ready");
        list.setSubtitle(ids[1], "READY"); // the mark is compared without regard to case
        GlobalProperties::setProgressText("previous batch");
        auto e = makeEngine(&list);
        runToEnd(e);
        QCOMPARE(GlobalProperties::fototeller.load(), 1);
        QCOMPARE(e->outcomes().size(), 1);
        QVERIFY(e->outcomes()[0].source.endsWith("03.jpg"));
        QCOMPARE(list.at(2)->subtitle, QString("Ready"));
        QVERIFY(QFile::exists(QDir(outPath()).filePath("03.png")));
        QVERIFY(!QFile::exists(QDir(outPath()).filePath("01.png")));
        QCOMPARE(GlobalProperties::OpeninFinderFile(), QDir(outPath()).filePath("03.png"));
    }

    // With nothing to convert, the text of the previous batch stays while the counter still goes
    // to 0.
    void allReadyChangesNoProgress() {
        QTemporaryDir src;
        FileList list;
        for (quint64 id : list.append(makeSources(src.path(), 2)))
            list.setSubtitle(id, "Ready");
        GlobalProperties::setProgressText("previous batch");
        auto e = makeEngine(&list);
        runToEnd(e);
        QCOMPARE(GlobalProperties::ProgressText(), QString("previous batch"));
        QCOMPARE(GlobalProperties::fototeller.load(), 0);
    }

    // The batch is the list as it started: an entry added meanwhile waits for the next batch,
    // one removed meanwhile is passed over.
    void entriesAddedOrRemovedDuringTheBatch() {
        QTemporaryDir src;
        const QStringList sources = makeSources(src.path(), 4);
        FileList list;
        const QVector<quint64> ids = list.append(sources.mid(0, 3));
        auto e = makeEngine(&list);
        // One job at a time makes the order certain: when index 0 starts, entries 1 and 2 have not
        // been taken up, so the removal comes before the engine reaches 02.jpg.
        e->jobCount = 1;
        e->onFileStarted = [&](int index) {
            if (index != 0) return;
            list.append({sources[3]});
            list.remove({ids[1]});
        };
        runToEnd(e);
        QCOMPARE(GlobalProperties::fototeller.load(), 2);
        QCOMPARE(e->outcomes().size(), 2);
        QVERIFY(e->outcomes()[1].source.endsWith("03.jpg"));
        // Three entries plus one added minus one removed. Index 2 is now 04.jpg, which must still
        // be without a mark.
        QCOMPARE(list.count(), 3);
        QVERIFY(list.at(2)->subtitle.isEmpty());
        QVERIFY(!QFile::exists(QDir(outPath()).filePath("04.png")));
        QVERIFY(!QFile::exists(QDir(outPath()).filePath("02.png")));
    }

    // A cancel takes up no further file and stops the one in work: it is converted whole or
    // leaves nothing, and the progress lines still name it.
    void cancelStopsTheFileInWork() {
        QTemporaryDir src;
        FileList list;
        list.append(makeSources(src.path(), 10));
        auto e = makeEngine(&list);
        // With a single job, indexes 0 and 1 are finished before index 2 starts and raises the
        // cancel, so the count is at least 2.
        e->jobCount = 1;
        e->onFileStarted = [](int index) {
            if (index == 2) GlobalProperties::cancelProcess = true;
        };
        GlobalProperties::cancelProcess = false;
        e->start();
        QVERIFY(e->wait(60000));
        QVERIFY(e->processDone);
        // Whether the third file beats the cancel depends on timing, so both endings are accepted.
        // What must hold is that the file, the counter and the mark agree: 3 with a mark, or 2
        // without.
        const bool third = QFile::exists(QDir(outPath()).filePath("03.png"));
        QCOMPARE(GlobalProperties::fototeller.load(), third ? 3 : 2);
        QCOMPARE(FileList::isReady(list.at(2)->subtitle), third);
        QVERIFY(list.at(3)->subtitle.isEmpty());
        QVERIFY(!QFile::exists(QDir(outPath()).filePath("04.png")));
        QVERIFY(GlobalProperties::ProgressText().endsWith("03.jpg"));
        // A file stopped by a cancel does not count as a failure.
        QVERIFY(e->failures().isEmpty());
        GlobalProperties::cancelProcess = false;
    }

    void failedWriteIsListedNotMarkedNotTrashed() {
        QTemporaryDir src;
        FileList list;
        const QStringList sources = makeSources(src.path(), 2);
        list.append(sources);
        // An output "folder" that is a file: every write fails, whatever rights the test runs with.
        const QString notAFolder = QDir(outPath()).filePath("plain-file");
        QFile nf(notAFolder);
        QVERIFY(nf.open(QIODevice::WriteOnly));
        nf.close();
        GlobalProperties::setOutputFolder(notAFolder);
        auto e = makeEngine(&list);
        // Moving originals to the trash is switched on so that the test can show that a failed
        // write keeps them.
        e->PrefMovetotrash = true;
        runToEnd(e);
        QCOMPARE(e->failures().size(), 2);
        QVERIFY(!e->failures()[0].reason.isEmpty());
        QVERIFY(list.at(0)->subtitle.isEmpty());
        for (const QString& s : sources)
            QVERIFY(QFile::exists(s));
        QCOMPARE(GlobalProperties::fototeller.load(), 0);
    }

    void skippedStepIsReportedAndTheFileConverted() {
        QTemporaryDir src;
        FileList list;
        list.append(makeSources(src.path(), 1));
        auto e = makeEngine(&list);
        e->encodeResolution = 1;
        e->encoderencodeWidth = "0"; // no picture of width 0: the resize is left out
        runToEnd(e);
        QCOMPARE(GlobalProperties::fototeller.load(), 1);
        QVERIFY(QFile::exists(QDir(outPath()).filePath("01.png")));
        // failures() also lists files that were converted with a step left out. Such an entry has
        // ok set and gives the reason, so the list's size is not the number of files lost.
        QCOMPARE(e->failures().size(), 1);
        QVERIFY(e->failures()[0].ok);
        QVERIFY2(!e->failures()[0].reason.isEmpty(), "no reason given");
    }

    // One source cannot be read as a picture and one was never created. Both come before the good
    // file, so a count of 1 proves that the batch went on past them.
    void damagedSourceIsListedAndTheBatchGoesOn() {
        QTemporaryDir src;
        const QString bad = src.filePath("bad.jpg");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xff\xd8\xff\xe0 not really a jpeg");
        f.close();
        FileList list;
        list.append({bad, src.filePath("vanished.png")});
        list.append(makeSources(src.path(), 1));
        auto e = makeEngine(&list);
        runToEnd(e);
        QCOMPARE(e->failures().size(), 2);
        QCOMPARE(GlobalProperties::fototeller.load(), 1);
        QVERIFY(QFile::exists(bad));
    }

    void engineCountsAsAliveUntilItsThreadEnds() {
        QTemporaryDir src;
        FileList list;
        list.append(makeSources(src.path(), 2));
        auto e = makeEngine(&list);
        std::binary_semaphore release(0);
        // The semaphore starts at 0, so the callback holds the file until the test releases it,
        // and the checks in between meet an engine that is surely still running.
        e->onFileStarted = [&](int) { release.acquire(); };
        // batchAlive is static and is given no engine, so the engine has to be registered here
        // before the start.
        GlobalProperties::encoder = e;
        e->start();
        // start() returns before the new thread has necessarily begun, so the state is polled.
        QTRY_VERIFY_WITH_TIMEOUT(encoderEngine::batchAlive(), testwaits::kWorkMs);
        // A cancel clears isConverting at once, but the engine is still finishing its file.
        GlobalProperties::cancelProcess = true;
        GlobalProperties::isConverting = false;
        QVERIFY(encoderEngine::batchAlive());
        release.release();
        QVERIFY(e->wait(60000));
        QVERIFY(!encoderEngine::batchAlive());
        QVERIFY(e->processDone);
        GlobalProperties::encoder.reset();
        GlobalProperties::cancelProcess = false;
    }

    // What the program does at its end: a batch stopped just before the window closed stops the
    // file in work (nothing of it written), starts no other, and its thread has ended when
    // endBatch returns.
    void endingTheProgramStopsTheFileInWork() {
        QTemporaryDir src;
        FileList list;
        list.append(makeSources(src.path(), 3));
        auto e = makeEngine(&list);
        e->jobCount = 1;
        // Atomic because the callback sets it while the test thread polls it.
        std::atomic<bool> inWork{false};
        // The file stays in work until the program asks the batch to stop, however late that comes.
        e->onWorkerStarted = [&](int) {
            inWork = true;
            // The limit ends the loop even if no cancel comes, so a broken endBatch fails the test
            // instead of hanging it.
            const QDeadlineTimer limit(testwaits::kWorkMs);
            while (!GlobalProperties::cancelProcess && !limit.hasExpired())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        GlobalProperties::encoder = e;
        GlobalProperties::cancelProcess = false;
        e->start();
        QTRY_VERIFY_WITH_TIMEOUT(inWork.load(), testwaits::kWorkMs);
        encoderEngine::endBatch();
        // No wait() comes before this check: endBatch itself must have waited for the thread.
        QVERIFY(e->isFinished());
        QVERIFY(e->processDone);
        QCOMPARE(e->outcomes().size(), 1);
        QVERIFY(e->outcomes()[0].cancelled);
        QVERIFY(list.at(0)->subtitle.isEmpty());
        // Hidden files are listed too, so a leftover temporary file with a dot name would also be
        // caught.
        QCOMPARE(QDir(outPath()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        GlobalProperties::encoder.reset();
        GlobalProperties::cancelProcess = false;
    }
};

// Provides main() with a QCoreApplication, so no display is needed. The moc file has to be
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineLoop)
#include "test_engineloop.moc"
