// The one PDF document of a batch: named after its first page's source, one page per file.
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/CombinedPdf.h"
#include "engine/encoderEngine.h"
#include "imaging/SourceFixtures.h"

#include "TestWaits.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString makeSource(const QString& dir, const QString& name, int w, int h) {
    const QString p = QDir(dir).filePath(name);
    fixtures::gradient(w, h).pngsave(p.toUtf8().constData());
    return p;
}

// An engine with the window's defaults and PDF output collected into one document.
std::shared_ptr<encoderEngine> pdfEngine(FileList* list) {
    auto e = std::make_shared<encoderEngine>(list);
    static_cast<engine::EngineSettings&>(*e) = engine::EngineSettings::windowDefaults();
    e->encodeFormat = 10;
    e->encodePDFSeperated = true;
    return e;
}

} // namespace

class TestCombinedPdf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageSize_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("pw");
        QTest::addColumn<int>("ph");
        QTest::newRow("1000x800") << 1000 << 800 << 500 << 400;
        QTest::newRow("640x480") << 640 << 480 << 500 << 375;
        QTest::newRow("3000x2000") << 3000 << 2000 << 500 << 333;
        QTest::newRow("2000x3000") << 2000 << 3000 << 333 << 500;
        QTest::newRow("501x100") << 501 << 100 << 500 << 99;
        QTest::newRow("500x500") << 500 << 500 << 500 << 500;
        QTest::newRow("400x300") << 400 << 300 << 400 << 300;
        QTest::newRow("10000x1: a point at least") << 10000 << 1 << 500 << 1;
        QTest::newRow("1x20000") << 1 << 20000 << 1 << 500;
    }
    void pageSize() {
        QFETCH(int, w);
        QFETCH(int, h);
        int pw = 0, ph = 0;
        engine::pdfPageSize(w, h, &pw, &ph);
        QTEST(pw, "pw");
        QTEST(ph, "ph");
    }

    void oneDocumentForTheBatch() {
        QTemporaryDir src, out;
        FileList list;
        const auto ids = list.append(
            {makeSource(src.path(), "skipped.png", 40, 30), makeSource(src.path(), "first.png", 1000, 800),
             makeSource(src.path(), "second.png", 800, 600), makeSource(src.path(), "third.png", 333, 500)});
        list.setSubtitle(ids[0], "Ready");
        GlobalProperties::setOutputFolder(out.path());
        GlobalProperties::cancelProcess = false;
        auto e = pdfEngine(&list);
        e->start();
        QVERIFY(e->wait(60000));
        QVERIFY(e->processDone);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{"first.pdf"});
        QCOMPARE(fixtures::pdfPageSizes(out.filePath("first.pdf")),
                 (QStringList{"500x400", "500x375", "333x500"}));
        QVERIFY(GlobalProperties::OpeninFinderFile().isEmpty());
        QCOMPARE(GlobalProperties::fototeller.load(), 3);
    }

    void scaledPagesUseTheirOwnSizeFields() {
        QTemporaryDir src, out;
        const QString jpeg = src.filePath("big.jpg");
        // Stripes 4 pixels wide: a decode reduced below the page's 800 pixels would average them away.
        vips::VImage x = vips::VImage::xyz(1600, 1200)[0];
        ((x / 4).cast(VIPS_FORMAT_INT) % 2 * 255)
            .cast(VIPS_FORMAT_UCHAR)
            .jpegsave(jpeg.toUtf8().constData(), vips::VImage::option()->set("Q", 95));
        FileList list;
        list.append({jpeg});
        GlobalProperties::setOutputFolder(out.path());
        auto e = pdfEngine(&list);
        e->encodeResolution = 1;
        // Pages are scaled by these two; the normal path's pair must not steer the decode.
        e->encodeWidth = "800";
        e->encodeHeight = "600";
        e->encoderencodeWidth = "100";
        e->start();
        QVERIFY(e->wait(60000));
        QCOMPARE(fixtures::pdfPageSizes(out.filePath("big.pdf")), QStringList{"500x375"});
        QVERIFY(
            !fixtures::run("pdfimages", {"-png", out.filePath("big.pdf"), out.filePath("page")}).isNull());
        vips::VImage page = vips::VImage::new_from_file(out.filePath("page-000.png").toUtf8().constData());
        QCOMPARE(page.width(), 800);
        QVERIFY2(page.deviate() > 80, qPrintable(QString::number(page.deviate())));
    }

    void cancelKeepsThePagesMadeSoFar() {
        QTemporaryDir src, out;
        FileList list;
        for (int i = 0; i < 5; ++i)
            list.append({makeSource(src.path(), QString("p%1.png").arg(i), 50, 40)});
        GlobalProperties::setOutputFolder(out.path());
        GlobalProperties::cancelProcess = false;
        auto e = pdfEngine(&list);
        e->jobCount = 1;
        // The cancel comes as the second file is taken up, the first one's page made: the second
        // is stopped (or done, when it was quicker), no third is taken up.
        e->onFileStarted = [](int index) {
            if (index == 1) GlobalProperties::cancelProcess = true;
        };
        e->start();
        QVERIFY(e->wait(60000));
        GlobalProperties::cancelProcess = false;
        const qsizetype pages = fixtures::pdfPageSizes(out.filePath("p0.pdf")).size();
        QVERIFY2(pages == 1 || pages == 2, qPrintable(QString::number(pages)));
        QCOMPARE(GlobalProperties::fototeller.load(), int(pages));
        QCOMPARE(e->outcomes().size(), 2);
        QCOMPARE(e->outcomes()[1].cancelled, pages == 1);
        QVERIFY(e->failures().isEmpty());
        QProcess qpdf;
        qpdf.start("qpdf", {"--check", out.filePath("p0.pdf")});
        QVERIFY(qpdf.waitForFinished(60000));
        QVERIFY2(qpdf.exitCode() == 0, qpdf.readAllStandardOutput().constData());
    }

    // A Stop in the middle of a document of large photos, four made side by side: the page in
    // the document when it comes stays, and no page of a file still in work gets in - neither
    // those made and waiting for their turn nor the one being drawn (its pixels' computation is
    // killed). Those files are neither marked nor trashed, and the document stays whole.
    void stopMidDocument_data() {
        QTest::addColumn<bool>("whileDrawing");
        QTest::newRow("between two pages") << false;
        QTest::newRow("while a page is drawn") << true;
    }
    void stopMidDocument() {
        QFETCH(bool, whileDrawing);
        QTemporaryDir data, src, out;
        const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toUtf8()); // a Trash of the test's own
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_DATA_HOME", dataHome);
            GlobalProperties::cancelProcess = false;
        });
        QStringList sources{src.filePath("IMG_0001.JPG")};
        fixtures::withProfile(fixtures::photoLike(2400, 1600), imaging::ColorSpace::sRGB().icc())
            .jpegsave(sources[0].toUtf8().constData(), vips::VImage::option()->set("Q", 90));
        for (int i = 2; i <= 6; ++i) {
            sources << src.filePath(QString("IMG_000%1.JPG").arg(i));
            QVERIFY(QFile::copy(sources[0], sources.last()));
        }
        FileList list;
        list.append(sources);
        GlobalProperties::setOutputFolder(out.path());
        GlobalProperties::cancelProcess = false;
        auto e = pdfEngine(&list);
        e->PrefMovetotrash = true;
        e->jobCount = 4;
        // The first page is made last, so the next three wait, made, for their turn.
        QSemaphore othersMade;
        e->onWorkerStarted = [&](int index) {
            if (index == 0) othersMade.tryAcquire(3, testwaits::kWorkMs);
        };
        e->onWorkerFinished = [&](int index) {
            if (index != 0) othersMade.release();
        };
        if (whileDrawing) {
            e->onPageDrawing = [](int index) {
                if (index == 1) GlobalProperties::cancelProcess = true;
            };
        } else {
            connect(
                e.get(), &encoderEngine::fileDone, e.get(),
                [](const QString&, const QString&, bool ok, const QString&) {
                    if (ok) GlobalProperties::cancelProcess = true;
                },
                Qt::DirectConnection);
        }
        e->start();
        QVERIFY(e->wait(testwaits::kWorkMs));
        QVERIFY(e->processDone);

        const QString document = out.filePath("IMG_0001.pdf");
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"IMG_0001.pdf"});
        QCOMPARE(fixtures::pdfPageSizes(document), QStringList{"500x333"});
        QProcess qpdf;
        qpdf.start("qpdf", {"--check", document});
        QVERIFY(qpdf.waitForFinished(testwaits::kWorkMs));
        QVERIFY2(qpdf.exitCode() == 0, qpdf.readAllStandardOutput().constData());

        const auto outcomes = e->outcomes();
        QCOMPARE(outcomes.size(), 4); // no file after the four in work was taken up
        QVERIFY(outcomes[0].ok);
        for (int i = 1; i < outcomes.size(); ++i)
            QVERIFY2(outcomes[i].cancelled && !outcomes[i].ok, qPrintable(outcomes[i].source));
        QVERIFY(e->failures().isEmpty());
        QCOMPARE(GlobalProperties::fototeller.load(), 1);
        QCOMPARE(list.at(0)->subtitle, FileList::readyMark());
        QVERIFY(!QFile::exists(sources[0]));
        for (int i = 1; i < sources.size(); ++i) {
            QVERIFY2(list.at(i)->subtitle.isEmpty(), qPrintable(sources[i]));
            QVERIFY2(QFile::exists(sources[i]), qPrintable(sources[i]));
        }
    }

    void noDocumentMeansFailedFiles() {
        QTemporaryDir src, out;
        FileList list;
        list.append({makeSource(src.path(), "a.png", 20, 20), makeSource(src.path(), "b.png", 20, 20)});
        const QString notAFolder = out.filePath("file");
        QVERIFY(fixtures::writeBytes(notAFolder, "x"));
        GlobalProperties::setOutputFolder(notAFolder);
        auto e = pdfEngine(&list);
        e->PrefMovetotrash = true;
        e->start();
        QVERIFY(e->wait(60000));
        QCOMPARE(e->failures().size(), 2);
        QVERIFY(list.at(0)->subtitle.isEmpty());
        QVERIFY(QFile::exists(src.filePath("a.png")));
    }
};

QTEST_GUILESS_MAIN(TestCombinedPdf)
#include "test_combinedpdf.moc"
