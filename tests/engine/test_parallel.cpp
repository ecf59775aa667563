// Files converted side by side: every rule a user sees holds whatever order files finish in.
#include "TestWaits.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/OutputNaming.h"
#include "engine/encoderEngine.h"
#include "imaging/SourceFixtures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Photo-like JPEGs with an sRGB profile, each with a tint of its own: 01.jpg, 02.jpg...
QStringList makePhotos(const QString& dir, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) {
        const QString p = QDir(dir).filePath(QString("%1.jpg").arg(i + 1, 2, 10, QChar('0')));
        fixtures::withProfile(fixtures::gradient(64, 48).linear(0.5, 10 * i).cast(VIPS_FORMAT_UCHAR),
                              imaging::ColorSpace::sRGB().icc())
            .jpegsave(p.toUtf8().constData());
        out << p;
    }
    return out;
}

// A camera file cut off in the middle of its picture data.
QString makeCutOffJpeg(const QString& dir, const QString& name) {
    const QString p = QDir(dir).filePath(name);
    fixtures::gradient(300, 200).jpegsave(p.toUtf8().constData());
    const QByteArray whole = fixtures::readBytes(p);
    fixtures::writeBytes(p, whole.left(whole.size() / 2));
    return p;
}

std::shared_ptr<encoderEngine> makeEngine(FileList* list, int jobs, int format = 2) {
    auto e = std::make_shared<encoderEngine>(list);
    static_cast<engine::EngineSettings&>(*e) = engine::EngineSettings::windowDefaults();
    e->encodeFormat = format;
    e->jobCount = jobs;
    return e;
}

void runToEnd(const std::shared_ptr<encoderEngine>& e) {
    GlobalProperties::cancelProcess = false;
    e->start();
    QVERIFY(e->wait(120000));
    QVERIFY(e->processDone);
}

bool waitUntil(const std::function<bool()>& done) {
    const QDeadlineTimer limit(testwaits::kWorkMs);
    while (!limit.hasExpired()) {
        if (done()) return true;
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// Keeps the first file of the batch in its worker until every other file has finished, so the
// first in batch order finishes last.
void holdFirstUntilTheOthersFinished(const std::shared_ptr<encoderEngine>& e, int others) {
    encoderEngine* engine = e.get();
    e->onWorkerStarted = [engine, others](int index) {
        if (index == 0) waitUntil([&] { return engine->outcomes().size() >= others; });
    };
}

int readyCount(const FileList& list) {
    int n = 0;
    for (const FileList::Entry& entry : list.entries())
        n += FileList::isReady(entry.subtitle) ? 1 : 0;
    return n;
}

// The band that is brightest on average: which of red, green and blue a source was.
int dominantBand(const QString& path) {
    vips::VImage im = vips::VImage::new_from_file(path.toUtf8().constData());
    int best = 0;
    for (int b = 1; b < 3; ++b)
        if (im[b].avg() > im[best].avg()) best = b;
    return best;
}

QString runnerPath() {
    return qEnvironmentVariable("VANTRELL_BINARY_DIR") + "/bench/vantrell-run";
}

// The sources of a real batch: a tagged camera JPEG turned by its Orientation tag, a photo in
// another RGB profile, a grey scan, a CMYK print file, a 16-bit TIFF and a PNG with alpha.
void makeMixedBatch(const QString& dir) {
    QVERIFY(fixtures::taggedJpeg(dir + "/camera.jpg"));
    QVERIFY(!fixtures::run("exiv2", {"-M", "set Exif.Image.Orientation 6", dir + "/camera.jpg"}).isNull());
    fixtures::withProfile(fixtures::gradient(90, 60), imaging::ColorSpace::genericRGB().icc())
        .jpegsave((dir + "/mac.jpg").toUtf8().constData());
    fixtures::gradient(70, 50, 1).jpegsave((dir + "/scan.jpg").toUtf8().constData());
    fixtures::gradient(60, 80, 4)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_CMYK))
        .jpegsave((dir + "/print.jpg").toUtf8().constData());
    (fixtures::gradient(80, 64).cast(VIPS_FORMAT_USHORT) * 257)
        .cast(VIPS_FORMAT_USHORT)
        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16))
        .tiffsave((dir + "/deep.tiff").toUtf8().constData());
    fixtures::gradient(50, 50, 4).pngsave((dir + "/logo.png").toUtf8().constData());
}

QStringList runRunner(const QStringList& args) {
    QProcess p;
    p.start(runnerPath(), args);
    p.waitForFinished(300000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestParallel : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> out_;
    QTemporaryDir data_; // the user's data folder, so the Trash is a private one
    QString outPath() const { return out_->path(); }
private Q_SLOTS:
    void initTestCase() {
        QVERIFY(data_.isValid());
        qputenv("XDG_DATA_HOME", data_.path().toUtf8());
        imaging::ensureVips();
    }
    void init() {
        out_ = std::make_unique<QTemporaryDir>();
        GlobalProperties::setOutputFolder(outPath());
        GlobalProperties::cancelProcess = false;
    }
    void cleanup() { GlobalProperties::cancelProcess = false; }

    // Four files in work together when the cancel comes: they finish, no fifth starts, and the
    // count is the number of marks.
    void cancelWhileSeveralFilesAreInWork() {
        QTemporaryDir src;
        FileList list;
        list.append(makePhotos(src.path(), 10));
        auto e = makeEngine(&list, 4);
        std::atomic<int> started{0};
        std::atomic<bool> together{true};
        e->onWorkerStarted = [&](int) {
            if (++started == 4) GlobalProperties::cancelProcess = true;
            if (!waitUntil([&] { return started.load() >= 4; })) together = false;
        };
        runToEnd(e);
        QVERIFY2(together, "the four files were not in work at the same time");
        QCOMPARE(started.load(), 4);
        QCOMPARE(GlobalProperties::fototeller.load(), 4);
        QCOMPARE(readyCount(list), 4);
        QCOMPARE(QDir(outPath()).entryList(QDir::Files),
                 (QStringList{"01.png", "02.png", "03.png", "04.png"}));
        for (int i = 4; i < 10; ++i)
            QVERIFY(list.at(i)->subtitle.isEmpty());
        QVERIFY(GlobalProperties::ProgressText().endsWith("05.jpg"));
        QVERIFY(e->failures().isEmpty());
    }

    // Damaged files among parallel ones fail alone: listed in batch order with their reason, not
    // marked, not trashed; the rest are converted, marked and trashed, and the first file's
    // output is the one revealed although it finished last.
    void failureAmongParallelFiles() {
        QTemporaryDir src;
        QStringList sources = makePhotos(src.path(), 8);
        sources[2] = makeCutOffJpeg(src.path(), "cut-off.jpg");
        sources[5] = src.filePath("vanished.jpg");
        FileList list;
        list.append(sources);
        auto e = makeEngine(&list, 4);
        e->PrefMovetotrash = true;
        holdFirstUntilTheOthersFinished(e, 7);
        runToEnd(e);

        const auto outcomes = e->outcomes();
        QCOMPARE(outcomes.size(), 8);
        for (int i = 0; i < 8; ++i)
            QCOMPARE(outcomes[i].source, sources[i]);
        const auto failures = e->failures();
        QCOMPARE(failures.size(), 2);
        QCOMPARE(failures[0].source, sources[2]);
        QCOMPARE(failures[1].source, sources[5]);
        for (const auto& f : failures)
            QVERIFY(!f.ok && !f.reason.isEmpty());
        QVERIFY(QFile::exists(sources[2]));
        QCOMPARE(GlobalProperties::fototeller.load(), 6);
        QCOMPARE(readyCount(list), 6);
        for (int i : {0, 1, 3, 4, 6, 7}) {
            QCOMPARE(list.at(i)->subtitle, FileList::readyMark());
            QVERIFY(QFile::exists(outcomes[i].output));
            QVERIFY(!QFile::exists(sources[i]));
        }
        for (int i : {2, 5})
            QVERIFY(list.at(i)->subtitle.isEmpty());
        QCOMPARE(GlobalProperties::OpeninFinderFile(), QDir(outPath()).filePath("01.png"));
    }

    // Sources that map to one output name get distinct names in batch order, whichever finishes
    // first, and none replaces another output of the batch - with overwriting on too, which
    // may only replace files that were there before the batch.
    void sourcesThatWantOneName_data() {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("existing"); // a beach.jpg in the output folder before the batch
        QTest::addColumn<QStringList>("names");
        const QStringList plain{"beach.jpg", "beach_1.jpg", "beach_2.jpg", "beach_3.jpg"};
        const QStringList shifted{"beach_1.jpg", "beach_2.jpg", "beach_3.jpg", "beach_4.jpg"};
        for (int jobs : {1, 4}) {
            const QByteArray j = QByteArray::number(jobs);
            QTest::newRow("overwrite off, jobs " + j) << jobs << false << false << plain;
            QTest::newRow("overwrite on, jobs " + j) << jobs << true << false << plain;
            QTest::newRow("overwrite on, one there before, jobs " + j) << jobs << true << true << plain;
            QTest::newRow("overwrite off, one there before, jobs " + j) << jobs << false << true << shifted;
        }
    }
    void sourcesThatWantOneName() {
        QFETCH(int, jobs);
        QFETCH(bool, overwrite);
        QFETCH(bool, existing);
        QFETCH(QStringList, names);
        QTemporaryDir src;
        for (const char* sub : {"red", "green", "blue"})
            QVERIFY(QDir(src.path()).mkdir(sub));
        const auto tinted = [](int band) {
            std::vector<double> c{30, 30, 30};
            c[size_t(band)] = 220;
            return (fixtures::gradient(40, 30) * 0.1 + c).cast(VIPS_FORMAT_UCHAR);
        };
        const QString red = src.filePath("red/beach.png"), green = src.filePath("green/beach.tiff"),
                      blue = src.filePath("blue/beach.jpg");
        tinted(0).pngsave(red.toUtf8().constData());
        tinted(1).tiffsave(green.toUtf8().constData());
        tinted(2).jpegsave(blue.toUtf8().constData());
        const QString before = QDir(outPath()).filePath("beach.jpg");
        if (existing) QVERIFY(fixtures::writeBytes(before, "there before the batch"));

        FileList list;
        list.append({red, green, blue, red}); // a file added twice is converted twice
        auto e = makeEngine(&list, jobs, 1);
        e->EncodeOverwriteFiles = overwrite;
        if (jobs > 1) holdFirstUntilTheOthersFinished(e, 3);
        runToEnd(e);

        const auto outcomes = e->outcomes();
        QCOMPARE(outcomes.size(), 4);
        const int bands[] = {0, 1, 2, 0};
        for (int i = 0; i < 4; ++i) {
            QVERIFY2(outcomes[i].ok, qPrintable(outcomes[i].reason));
            QCOMPARE(outcomes[i].output, QDir(outPath()).filePath(names[i]));
            QCOMPARE(dominantBand(outcomes[i].output), bands[i]);
        }
        if (existing && !overwrite)
            QCOMPARE(fixtures::readBytes(before), QByteArray("there before the batch"));
    }

    // Pages of mixed sizes come out in batch order, a page that fails leaves the others in it,
    // and the document is named after the first page's source.
    void pdfPagesInBatchOrder_data() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("side by side") << 6;
    }
    void pdfPagesInBatchOrder() {
        QFETCH(int, jobs);
        QTemporaryDir src;
        const QList<QSize> sizes{{2000, 3000}, {640, 480}, {0, 0}, {400, 300}, {501, 100}, {1000, 800}};
        QStringList sources;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString name = QString("page%1.png").arg(i + 1);
            if (sizes[i].isEmpty()) {
                sources << makeCutOffJpeg(src.path(), "page3.jpg");
                continue;
            }
            sources << src.filePath(name);
            fixtures::gradient(sizes[i].width(), sizes[i].height())
                .pngsave(sources.last().toUtf8().constData());
        }
        FileList list;
        list.append(sources);
        auto e = makeEngine(&list, jobs, 10);
        e->encodePDFSeperated = true;
        if (jobs > 1) {
            // The big first page is held until the small ones have had time to be made.
            auto started = std::make_shared<std::atomic<int>>(0);
            e->onWorkerStarted = [started](int index) {
                if (index != 0) {
                    ++*started;
                    return;
                }
                waitUntil([&] { return started->load() >= 5; });
                std::this_thread::sleep_for(300ms);
            };
        }
        runToEnd(e);
        QCOMPARE(QDir(outPath()).entryList(QDir::Files), QStringList{"page1.pdf"});
        QCOMPARE(fixtures::pdfPageSizes(QDir(outPath()).filePath("page1.pdf")),
                 (QStringList{"333x500", "500x375", "400x300", "500x99", "500x400"}));
        QCOMPARE(e->failures().size(), 1);
        QCOMPARE(e->failures()[0].source, sources[2]);
        QCOMPARE(GlobalProperties::fototeller.load(), 5);
    }

    // One file at a time and every core give the same bytes, through the runner as a user
    // would run it: resized, turned, stamped, metadata kept.
    void sameBytesOneAtATimeAndSideBySide_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("JPEG") << 1;
        QTest::newRow("PNG") << 2;
        QTest::newRow("TIFF") << 3;
        QTest::newRow("one PDF") << 10;
    }
    void sameBytesOneAtATimeAndSideBySide() {
        QFETCH(int, format);
        QTemporaryDir src;
        makeMixedBatch(src.path());
        const QStringList settings{"--set", QString("encodeFormat=%1").arg(format),
                                   "--set", "encodePDFSeperated=1",
                                   "--set", "copyEXIF=1",
                                   "--set", "encodeResolution=3",
                                   "--set", "encoderencodeWidth=48",
                                   "--set", "encoderencodeHeight=48",
                                   "--set", "encodeRotate=1",
                                   "--set", "encodeTextWatermark=1",
                                   "--set", "WatermarkTXT=Vantrell",
                                   "--set", "encodeWatermarkTextFontSize=12"};
        QStringList outputs[2];
        // One at a time, then the default: a worker per core (here one per file).
        const QStringList jobs[] = {{"--jobs", "1"}, {}};
        const char* dirs[] = {"one", "all"};
        for (int k = 0; k < 2; ++k) {
            const QString dir = QDir(outPath()).filePath(dirs[k]);
            const QStringList lines = runRunner(settings + jobs[k] + QStringList{"--out", dir, src.path()});
            QCOMPARE(lines.value(lines.size() - 1), QString("converted 6, failed 0"));
            outputs[k] = QDir(dir).entryList(QDir::Files);
        }
        QCOMPARE(outputs[1], outputs[0]);
        QCOMPARE(outputs[0].size(), format == 10 ? 1 : 6);
        for (const QString& name : outputs[0]) {
            const QString one = QDir(outPath()).filePath("one/" + name);
            const QString all = QDir(outPath()).filePath("all/" + name);
            if (format == 10) {
                // The document carries its creation time; its pages must match in order.
                QCOMPARE(fixtures::pdfPageSizes(all), fixtures::pdfPageSizes(one));
                QCOMPARE(fixtures::pdfPageSizes(one).size(), 6);
                continue;
            }
            QVERIFY2(fixtures::readBytes(one) == fixtures::readBytes(all), qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestParallel)
#include "test_parallel.moc"
