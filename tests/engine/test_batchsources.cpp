// No output of a batch takes the place of one of its sources: x.jpg's fallback name x_1.jpg is
// another photo of the batch, so the output moves on to the next free name, whatever the
// overwrite, folder and format settings, one file at a time or side by side, with the Trash on
// or off. Overwriting still replaces an earlier output that is no source.
#include "TestFiles.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"
#include "imaging/SourceFixtures.h"

#include <QDirIterator>
#include <QMutex>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

const QStringList kSources{"x.jpg", "x_1.jpg", "x_2.jpg"};

// A camera-like JPEG with an sRGB profile and Exif, tinted red, green or blue after its index.
QByteArray makePhoto(const QString& dir, int band) {
    std::vector<double> tint{0, 0, 0};
    tint[size_t(band)] = 120;
    const vips::VImage im =
        (fixtures::photoLike(72, 48).cast(VIPS_FORMAT_FLOAT) * 0.5 + tint)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    const QString p = QDir(dir).filePath(QStringLiteral("photo%1.jpg").arg(band));
    fixtures::withProfile(im, imaging::ColorSpace::sRGB().icc())
        .jpegsave(p.toUtf8().constData(), vips::VImage::option()->set("Q", 92));
    fixtures::run("exiv2",
                  {"-M", "set Exif.Photo.DateTimeOriginal 2014:03:05 15:04:0" + QString::number(band), "-M",
                   "set Exif.Image.Make Vantrell Cam", p});
    return fixtures::readBytes(p);
}

// How far out's pixels are from in's on average (0 the same, 255 as far apart as can be).
double meanDifference(const QString& out, const QString& in) {
    const vips::VImage a = vips::VImage::new_from_file(out.toUtf8().constData());
    const vips::VImage b = vips::VImage::new_from_file(in.toUtf8().constData());
    if (a.width() != b.width() || a.height() != b.height() || a.bands() < 3) return 255;
    return (a.extract_band(0, vips::VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT) - b).abs().avg();
}

// What the Trash holds: each original path (from its .trashinfo) with the bytes kept for it.
QMap<QString, QByteArray> trashed(const QString& trash) {
    QMap<QString, QByteArray> held;
    QDirIterator it(trash + "/info", {"*.trashinfo"}, QDir::Files);
    while (it.hasNext()) {
        const QString info = it.next();
        const QString name = QFileInfo(info).completeBaseName();
        for (const QByteArray& line : fixtures::readBytes(info).split('\n'))
            if (line.startsWith("Path="))
                held.insert(QUrl::fromPercentEncoding(line.mid(5)),
                            fixtures::readBytes(trash + "/files/" + name));
    }
    return held;
}

} // namespace

class TestBatchSources : public QObject {
    Q_OBJECT
    QTemporaryDir made_;
    QList<QByteArray> photos_; // the bytes of x.jpg, x_1.jpg, x_2.jpg
    QByteArray dataHome_;

    QString photo(int i) const { return made_.filePath(QStringLiteral("photo%1.jpg").arg(i)); }

private Q_SLOTS:
    void initTestCase() {
        imaging::ensureVips();
        dataHome_ = qgetenv("XDG_DATA_HOME");
        for (int band = 0; band < 3; ++band)
            photos_ << makePhoto(made_.path(), band);
    }
    void cleanup() {
        GlobalProperties::cancelProcess = false;
        qputenv("XDG_DATA_HOME", dataHome_);
    }

    void sourcesAreNeverReplaced_data() {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QStringList>("names"); // each source's output, in the folder it goes to
        // An earlier output stands in the target folder: x_3.jpg beside the sources, x.jpg in the
        // output folder. Overwriting replaces it; without, the name after it is taken.
        for (bool overwrite : {false, true})
            for (bool sameFolder : {false, true})
                for (int format : {0, 1})
                    for (int jobs : {1, 4})
                        for (bool trash : {false, true}) {
                            QStringList names;
                            if (sameFolder)
                                names = {overwrite ? "x_3.jpg" : "x_4.jpg", "x_1_1.jpg", "x_2_1.jpg"};
                            else if (overwrite)
                                names = {"x.jpg", "x_1.jpg", "x_2.jpg"};
                            else
                                names = {"x_1.jpg", "x_1_1.jpg", "x_2.jpg"};
                            QTest::addRow("overwrite %s, %s, %s, %d job(s), trash %s",
                                          overwrite ? "on" : "off",
                                          sameFolder ? "same folder" : "output folder",
                                          format == 0 ? "same format" : "JPEG", jobs, trash ? "on" : "off")
                                << overwrite << sameFolder << format << jobs << trash << names;
                        }
    }
    void sourcesAreNeverReplaced() {
        QFETCH(bool, overwrite);
        QFETCH(bool, sameFolder);
        QFETCH(int, format);
        QFETCH(int, jobs);
        QFETCH(bool, trash);
        QFETCH(QStringList, names);
        QTemporaryDir data, src, out;
        qputenv("XDG_DATA_HOME", data.path().toUtf8()); // a Trash of this row's own
        QStringList sources;
        for (int i = 0; i < 3; ++i) {
            sources << src.filePath(kSources[i]);
            QVERIFY(fixtures::writeBytes(sources[i], photos_[i]));
        }
        const QString target = sameFolder ? src.path() : out.path();
        const QString earlier = QDir(target).filePath(sameFolder ? "x_3.jpg" : "x.jpg");
        const QByteArray earlierBytes("an output of an earlier batch");
        QVERIFY(fixtures::writeBytes(earlier, earlierBytes));
        GlobalProperties::setOutputFolder(out.path());

        FileList list;
        list.append(sources);
        auto e = std::make_shared<encoderEngine>(&list);
        static_cast<engine::EngineSettings&>(*e) = engine::EngineSettings::windowDefaults();
        e->encodeFormat = format;
        e->EncodeOverwriteFiles = overwrite;
        e->sameFolderasSource = sameFolder;
        e->DestinationFolderName.clear();
        e->PrefMovetotrash = trash;
        e->jobCount = jobs;
        // Each source is still the photo it was when its own conversion begins.
        QMutex mutex;
        QStringList touched;
        e->onWorkerStarted = [&](int index) {
            if (fixtures::readBytes(sources[index]) == photos_[index]) return;
            QMutexLocker lock(&mutex);
            touched << kSources[index];
        };
        e->start();
        QVERIFY(e->wait(120000));
        QVERIFY(e->processDone);
        QVERIFY2(touched.isEmpty(), qPrintable("replaced before its turn: " + touched.join(", ")));

        const auto outcomes = e->outcomes();
        QCOMPARE(outcomes.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(outcomes[i].ok && outcomes[i].reason.isEmpty(),
                     qPrintable(kSources[i] + ": " + outcomes[i].reason));
            QCOMPARE(outcomes[i].output, QDir(target).filePath(names[i]));
            QVERIFY(!sources.contains(outcomes[i].output));
            // Made from its own source: close to it, far from the other two.
            QMap<double, int> byDifference;
            for (int j = 0; j < 3; ++j)
                byDifference.insert(meanDifference(outcomes[i].output, photo(j)), j);
            QCOMPARE(byDifference.first(), i);
            QVERIFY2(byDifference.firstKey() < 4, qPrintable(QString::number(byDifference.firstKey())));
        }
        const bool earlierReplaced = outcomes[0].output == earlier;
        QCOMPARE(earlierReplaced, overwrite);
        if (!earlierReplaced) QCOMPARE(fixtures::readBytes(earlier), earlierBytes);

        // The sources: where they were, or in the Trash, byte for byte; no output went there.
        const QMap<QString, QByteArray> inTrash = trashed(data.filePath("Trash"));
        QCOMPARE(inTrash.size(), trash ? 3 : 0);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(QFile::exists(sources[i]), !trash);
            QCOMPARE(trash ? inTrash.value(sources[i]) : fixtures::readBytes(sources[i]), photos_[i]);
        }
    }
};

QTEST_GUILESS_MAIN(TestBatchSources)
#include "test_batchsources.moc"
