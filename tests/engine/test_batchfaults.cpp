// Whole batches under faults: decoders that crash or hang, an output folder that turns read-only,
// a disk that fills up, sources that vanish or change while the batch runs, and the runner killed
// in the middle of a write and run again. After each: no half-written file under a final name, no
// source lost or changed, every failed file reported, and the batch goes on.

#include "TestFiles.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"
#include "imaging/DecoderIsolation.h"
#include "imaging/ImageSource.h"
#include "imaging/Jp2Fixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

using testfiles::digest;
using testfiles::leftovers;

namespace {

// A photo-like picture: colour fields with fine grain, so its files are as large as a photo's.
vips::VImage photo(int w, int h, int seed, bool alpha = false) {
    imaging::ensureVips();
    vips::VImage xy = vips::VImage::xyz(w, h);
    vips::VImage rgb = vips::VImage::bandjoin(
        {xy[0] * (255.0 / w), xy[1] * (255.0 / h), (xy[0] + xy[1]) * (127.0 / (w + h)) + seed % 100});
    vips::VImage grain =
        vips::VImage::gaussnoise(w, h, vips::VImage::option()->set("sigma", 18.0)->set("seed", seed));
    rgb = (rgb + vips::VImage::bandjoin({grain, grain, grain})).cast(VIPS_FORMAT_UCHAR);
    if (alpha) rgb = rgb.bandjoin((xy[0] < w / 2).ifthenelse(255, 128).cast(VIPS_FORMAT_UCHAR));
    return rgb.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)).copy_memory();
}

// Saves with vips by the name's extension (JPEGs tagged sRGB, as cameras write them).
void save(const vips::VImage& im, const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    if (path.endsWith(".jpg"))
        im.jpegsave(p.constData(), vips::VImage::option()->set("profile", "srgb")->set("Q", 90));
    else if (path.endsWith(".bmp"))
        im.magicksave(p.constData(), vips::VImage::option()->set("format", "bmp"));
    else
        im.write_to_file(p.constData());
}

// A portable pixmap that the faulty decoder helper crashes or hangs on.
QByteArray faultyPnm(const QByteArray& fault) {
    return "P6\n# vantrell-test: " + fault + "\n4 4\n255\n" + QByteArray(48, '\x40');
}

// Every file under a final name in folder is a whole picture.
void checkOutputsWhole(const QString& folder) {
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext()) {
        const QString f = it.next();
        imaging::ImageSource src(f);
        QString err;
        QVERIFY2(src.createImageAtIndex(0, &err), qPrintable(f + ": " + err));
    }
}

struct Batch {
    std::unique_ptr<FileList> list = std::make_unique<FileList>();
    std::shared_ptr<encoderEngine> engine;
    QVector<quint64> ids;

    Batch(const QStringList& sources, int format, int jobs) {
        ids = list->append(sources);
        engine = std::make_shared<encoderEngine>(list.get());
        static_cast<engine::EngineSettings&>(*engine) = engine::EngineSettings::windowDefaults();
        engine->encodeFormat = format;
        engine->jobCount = jobs;
    }
    void run() {
        GlobalProperties::cancelProcess = false;
        engine->start();
        QVERIFY(engine->wait(300000));
        QVERIFY(engine->processDone);
    }
    encoderEngine::Outcome outcome(const QString& source) const {
        for (const auto& o : engine->outcomes())
            if (o.source == source) return o;
        return {};
    }
};

// The effective user for a while: root ignores a folder's permissions.
class EffectiveUser {
public:
    explicit EffectiveUser(uid_t uid) : saved_(::geteuid()) {
        if (saved_ == 0) active_ = ::setegid(uid) == 0 && ::seteuid(uid) == 0;
    }
    ~EffectiveUser() {
        if (active_) {
            ::seteuid(saved_);
            ::setegid(0);
        }
    }

private:
    uid_t saved_;
    bool active_ = false;
};

// This test's processes carry a tag in their environment, so its helpers are found by it.
QList<int> processesTagged(const QByteArray& tag) {
    QList<int> found;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (ok && testfiles::readAll("/proc/" + entry + "/environ").contains(tag)) found << pid;
    }
    return found;
}

// Every thread of pid has stopped (or it is gone): nothing of it runs until it is continued.
bool allThreadsStopped(pid_t pid) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray text = testfiles::readAll(tasks + "/" + tid + "/stat");
        const QByteArray state = text.mid(text.lastIndexOf(')') + 2, 1);
        if (!state.isEmpty() && state != "T" && state != "t" && state != "Z" && state != "X") return false;
    }
    return true;
}

QString runnerPath() {
    return qEnvironmentVariable("VANTRELL_BINARY_DIR") + "/bench/vantrell-run";
}

} // namespace

class TestBatchFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    QString path(const QString& name) const { return dir_->filePath(name); }
    // One file at a time, and four side by side.
    static void jobRows() {
        QTest::addColumn<int>("jobs");
        QTest::newRow("one job") << 1;
        QTest::newRow("four jobs") << 4;
    }

private Q_SLOTS:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        QVERIFY(QDir().mkpath(path("out")));
        GlobalProperties::setOutputFolder(path("out"));
    }
    void cleanup() {
        imaging::setDecoderHelper({});
        imaging::setDecoderLimits({});
        QFile::setPermissions(path("out"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void decoderCrashAndHangCostOneFileEach_data();
    void decoderCrashAndHangCostOneFileEach();
    void watermarkDecoderCrashes();
    void outputFolderTurnsReadOnly_data() { jobRows(); }
    void outputFolderTurnsReadOnly();
    void diskFills_data() { jobRows(); }
    void diskFills();
    void sourcesVanishOrChange_data() { jobRows(); }
    void sourcesVanishOrChange();
    void killedMidWriteThenRunAgain();
};

void TestBatchFaults::decoderCrashAndHangCostOneFileEach_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("combinedPdf");
    QTest::addColumn<int>("jobs");
    for (int jobs : {1, 4}) {
        QTest::addRow("to JPEG, %d job(s)", jobs) << 1 << false << jobs;
        QTest::addRow("into one PDF, %d job(s)", jobs) << 10 << true << jobs;
    }
}

void TestBatchFaults::decoderCrashAndHangCostOneFileEach() {
    QFETCH(int, format);
    QFETCH(bool, combinedPdf);
    QFETCH(int, jobs);
    imaging::DecoderLimits limits;
    // Long enough for a busy (or sanitized) machine to start a helper; the hang waits this out.
    limits.headerMs = limits.pixelsMs = 6000;
    imaging::setDecoderLimits(limits);
    imaging::setDecoderHelper(VANTRELL_FAULTY_DECODER);

    save(photo(640, 480, 1), path("a.jpg"));
    QVERIFY(testfiles::writeAll(path("crash.ppm"), faultyPnm("crash-on-pixels")));
    save(photo(300, 200, 2, true), path("b.png"));
    QVERIFY(testfiles::writeAll(path("hang.ppm"), faultyPnm("hang")));
    jp2fixtures::Options placed;
    placed.x0 = 100;
    placed.y0 = 37;
    QVERIFY(jp2fixtures::write(path("scan.jp2"), photo(211, 157, 3), placed)); // vips 8.14 crashed on it
    save(photo(320, 240, 4), path("c.tif"));
    save(photo(160, 120, 5), path("d.bmp"));
    const QStringList sources = {path("a.jpg"),    path("crash.ppm"), path("b.png"), path("hang.ppm"),
                                 path("scan.jp2"), path("c.tif"),     path("d.bmp")};
    QMap<QString, QByteArray> before;
    for (const QString& s : sources)
        before[s] = digest(s);

    Batch b(sources, format, jobs);
    b.engine->encodePDFSeperated = combinedPdf;
    b.run();

    QCOMPARE(b.engine->outcomes().size(), sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        const auto o = b.outcome(sources[i]);
        const bool faulty = sources[i].endsWith(".ppm");
        QVERIFY2(o.ok == !faulty, qPrintable(sources[i] + ": " + o.reason));
        QCOMPARE(FileList::isReady(b.list->at(i)->subtitle), !faulty);
        if (faulty) QVERIFY2(o.reason.contains("the image could not be decoded"), qPrintable(o.reason));
        QCOMPARE(digest(sources[i]), before[sources[i]]);
    }
    QVERIFY(b.outcome(path("hang.ppm")).reason.contains("did not finish within 6 s"));
    if (combinedPdf) {
        QCOMPARE(QDir(path("out")).entryList(QDir::Files), QStringList{"a.pdf"});
    } else {
        const imaging::ImageSource scan(path("out/scan.jpg"));
        QCOMPARE(scan.propertiesAtIndex(0)->value("PixelWidth").toInt(), 211);
    }
    checkOutputsWhole(path("out"));
    QCOMPARE(leftovers(dir_->path()), QStringList());
}

void TestBatchFaults::watermarkDecoderCrashes() {
    // The watermark picture is read like any source: its decoder's crash costs the watermark,
    // noted for each file, and the photos are converted.
    imaging::setDecoderHelper(VANTRELL_FAULTY_DECODER);
    QVERIFY(testfiles::writeAll(path("logo.ppm"), faultyPnm("crash")));
    save(photo(320, 240, 1), path("a.jpg"));
    save(photo(240, 320, 2), path("b.jpg"));
    Batch b({path("a.jpg"), path("b.jpg")}, 1, 2);
    b.engine->encodeImageWatermark = true;
    b.engine->EncodeVideoWaterMarkFile = path("logo.ppm");
    b.run();
    for (const auto& o : b.engine->outcomes()) {
        QVERIFY2(o.ok, qPrintable(o.source + ": " + o.reason));
        QVERIFY2(o.reason.contains("the image could not be decoded"), qPrintable(o.reason));
    }
    QCOMPARE(b.engine->outcomes().size(), 2);
    checkOutputsWhole(path("out"));
}

void TestBatchFaults::outputFolderTurnsReadOnly() {
    QFETCH(int, jobs);
    EffectiveUser nobody(65534);
    QTemporaryDir work;
    const QString out = work.filePath("out");
    QVERIFY(QDir().mkpath(out));
    GlobalProperties::setOutputFolder(out);
    QStringList sources;
    for (int i = 0; i < 6; ++i) {
        sources << work.filePath(QString("photo%1.%2").arg(i).arg(i % 2 ? "png" : "jpg"));
        save(photo(200, 150, i), sources.last());
    }
    QMap<QString, QByteArray> before;
    for (const QString& s : sources)
        before[s] = digest(s);

    Batch b(sources, 2, jobs);
    b.engine->onFileStarted = [&](int index) {
        if (index == 2)
            QFile::setPermissions(out,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    };
    b.run();
    QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QCOMPARE(b.engine->outcomes().size(), sources.size());
    QStringList written;
    for (int i = 0; i < sources.size(); ++i) {
        const auto o = b.outcome(sources[i]);
        // The files taken up after the change fail; with several jobs the first two may have been
        // in work when it came.
        if (i >= 2 || jobs == 1) QCOMPARE(o.ok, i < 2);
        if (o.ok)
            written << QFileInfo(o.output).fileName();
        else
            QVERIFY2(!o.reason.isEmpty() && o.output.isEmpty(), "a failed file without a reason");
        QCOMPARE(digest(sources[i]), before[sources[i]]);
    }
    QCOMPARE(QDir(out).entryList(QDir::Files), written);
    checkOutputsWhole(out);
    QCOMPARE(leftovers(work.path()), QStringList());
}

void TestBatchFaults::diskFills() {
    QFETCH(int, jobs);
    // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
    QStringList sources;
    for (int i = 0; i < 6; ++i) {
        const bool big = i % 2;
        sources << path(QString("%1%2.%3").arg(big ? "big" : "small").arg(i).arg(i == 5 ? "bmp" : "jpg"));
        save(big ? photo(1200, 900, i) : photo(120, 90, i), sources.last());
    }
    // A big photo's output from an earlier batch, replaced only by a whole new one.
    const QByteArray earlier("the output of an earlier batch");
    QVERIFY(testfiles::writeAll(path("out/big1.png"), earlier));
    QMap<QString, QByteArray> before;
    for (const QString& s : sources)
        before[s] = digest(s);

    Batch b(sources, 2, jobs);
    b.engine->EncodeOverwriteFiles = true;
    rlimit old{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 256 * 1024;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    b.run();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(b.engine->outcomes().size(), sources.size());
    for (const QString& s : sources) {
        const auto o = b.outcome(s);
        // The big BMP is decoded by the helper, whose shared memory no file-size limit stops.
        QVERIFY2(o.ok == QFileInfo(s).fileName().startsWith("small"), qPrintable(s + ": " + o.reason));
        if (!o.ok) QVERIFY(!o.reason.isEmpty() && !o.reason.contains("could not be decoded"));
        QCOMPARE(digest(s), before[s]);
    }
    QCOMPARE(testfiles::readAll(path("out/big1.png")), earlier);
    QVERIFY(!QFile::exists(path("out/big3.png")) && !QFile::exists(path("out/big5.png")));
    QFile::remove(path("out/big1.png"));
    checkOutputsWhole(path("out"));
    QCOMPARE(leftovers(dir_->path()), QStringList());
}

void TestBatchFaults::sourcesVanishOrChange() {
    QFETCH(int, jobs);
    QStringList sources;
    for (int i = 0; i < 6; ++i) {
        sources << path(QString("s%1.%2").arg(i).arg(i == 5 ? "bmp" : "jpg"));
        save(photo(240, 180, i), sources.last());
    }
    const QByteArray whole3 = testfiles::readAll(sources[3]), whole5 = testfiles::readAll(sources[5]);
    // A Trash of this test's own, so what lands there is this batch's. The home moves beside the
    // sources too: a file on another file system than the home (a tmpfs /tmp) goes to that
    // file system's own Trash.
    const QByteArray data = qgetenv("XDG_DATA_HOME"), home = qgetenv("HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(path("data")));
    qputenv("HOME", QFile::encodeName(dir_->path()));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_DATA_HOME", data);
        qputenv("HOME", home);
    });
    Batch b(sources, 2, jobs);
    b.engine->PrefMovetotrash = true;
    b.engine->onFileStarted = [&](int index) {
        if (index != 1) return;
        QFile::remove(sources[2]);                                       // deleted
        testfiles::writeAll(sources[3], whole3.left(whole3.size() / 2)); // cut off by a copy in progress
        save(photo(99, 77, 9), path("other.png"));                       // replaced by another picture
        QFile::remove(sources[4]);
        QFile::rename(path("other.png"), sources[4]);
        testfiles::writeAll(sources[5], whole5.left(whole5.size() / 3)); // a BMP, read by the helper
    };
    b.run();

    const QString trash = path("data/Trash/files/");
    QCOMPARE(b.engine->outcomes().size(), sources.size());
    for (int i = 0; i < sources.size(); ++i) {
        const auto o = b.outcome(sources[i]);
        const bool converted = i != 2 && i != 3 && i != 5;
        QVERIFY2(o.ok == converted, qPrintable(sources[i] + ": " + o.reason));
        if (converted) {
            // Gone to the Trash only with its output whole.
            QVERIFY(!QFile::exists(sources[i]));
            QVERIFY(QFile::exists(trash + QFileInfo(sources[i]).fileName()));
            QVERIFY(QFile::exists(o.output));
        } else {
            QVERIFY(!o.reason.isEmpty());
            QCOMPARE(QFile::exists(sources[i]), i != 2);
        }
    }
    QVERIFY(b.outcome(sources[2]).reason.contains("does not exist"));
    QCOMPARE(imaging::ImageSource(path("out/s4.png")).propertiesAtIndex(0)->value("PixelWidth").toInt(), 99);
    checkOutputsWhole(path("out"));
    QCOMPARE(leftovers(dir_->path()), QStringList());
}

void TestBatchFaults::killedMidWriteThenRunAgain() {
    QVERIFY2(QFile::exists(runnerPath()), qPrintable(runnerPath()));
    const QString src = path("src"), out = path("out"), home = path("home");
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(home));
    QMap<QString, QByteArray> before;
    // A BMP first, so that a decoder helper runs too; then photos large enough to be caught
    // while they are written.
    save(photo(200, 150, 1), src + "/a-scan.bmp");
    for (int i = 0; i < 8; ++i)
        save(photo(2400, 1800, 10 + i), src + QString("/photo%1.jpg").arg(i));
    for (const QString& f : QDir(src).entryList(QDir::Files))
        before[f] = digest(src + "/" + f);

    const QByteArray tag = "VANTRELL_TEST_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    const auto start = [&](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(tag.split('=')[0]), QString::fromLatin1(tag.split('=')[1]));
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/.local/share");
        p.setProcessEnvironment(env);
        // PNG: slow to write, so a write is in progress most of the time.
        p.start(runnerPath(), {"--trash", "--set", "encodeFormat=2", "--out", out, src});
    };

    QProcess first;
    start(first);
    QVERIFY(first.waitForStarted());
    // Wait until a write is under way (after at least one file is done), then kill. The runner is
    // stopped while it is looked at: a write seen in progress could otherwise end before the kill.
    QDeadlineTimer deadline(120000);
    bool caught = false;
    while (!deadline.hasExpired() && first.state() == QProcess::Running) {
        const pid_t pid = pid_t(first.processId());
        if (pid <= 0) break;
        ::kill(pid, SIGSTOP);
        QDeadlineTimer halt(10000);
        while (!allThreadsStopped(pid) && !halt.hasExpired())
            QThread::msleep(1);
        if (!leftovers(out).isEmpty() && QDir(out).entryList(QDir::Files).size() >= 2) {
            ::kill(pid, SIGKILL);
            caught = true;
            break;
        }
        ::kill(pid, SIGCONT);
        QThread::msleep(2);
    }
    first.waitForFinished(30000);
    QVERIFY2(caught, "the runner finished before a write could be interrupted");
    QCOMPARE(first.exitStatus(), QProcess::CrashExit);

    // The killed run's helpers end with it.
    QDeadlineTimer gone(10000);
    while (!processesTagged(tag).isEmpty() && !gone.hasExpired())
        QThread::msleep(50);
    QCOMPARE(processesTagged(tag), QList<int>());

    // What it left: whole outputs under final names, its temporary file, no source lost.
    checkOutputsWhole(out);
    QVERIFY(!leftovers(out).isEmpty());
    const QString trash = home + "/.local/share/Trash/files/";
    const auto checkSources = [&] {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString here = src + "/" + it.key(), trashed = trash + it.key();
            QVERIFY2(QFile::exists(here) != QFile::exists(trashed), qPrintable(it.key()));
            QCOMPARE(digest(QFile::exists(here) ? here : trashed), it.value());
            if (QFile::exists(trashed)) {
                const QString base = QFileInfo(it.key()).completeBaseName();
                QVERIFY2(QFile::exists(out + "/" + base + ".png"), qPrintable(it.key()));
            }
        }
    };
    checkSources();

    // Run again: it converts what is left and clears the killed run's temporary file.
    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(300000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    const QStringList lines =
        QString::fromUtf8(second.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QVERIFY2(lines.last().endsWith(", failed 0"), qPrintable(lines.join('\n')));
    QCOMPARE(leftovers(out), QStringList());
    checkOutputsWhole(out);
    checkSources();
    QCOMPARE(QDir(src).entryList(QDir::Files), QStringList());
}

QTEST_GUILESS_MAIN(TestBatchFaults)
#include "test_batchfaults.moc"
