// Outputs whose folder is swapped while they are written. Whoever can rename the output folder
// (or, with a sub-folder chosen, whoever owns the output folder) puts a link to a folder of
// theirs in its place, holding links named like the temporary file and like the output that lead
// to a file of the user's elsewhere. The file fails with its reason, and every file outside the
// output folder keeps its bytes.
#include "engine/CombinedPdf.h"
#include "engine/ConvertFile.h"
#include "imaging/AtomicFile.h"
#include "imaging/SourceFixtures.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <mutex>

using namespace engine;
using imaging::detail::AtomicFile;
using Step = AtomicFile::Step;

namespace {

// "path SHA-256" of every regular file below root, leaving out the folder skipped; links are not
// followed.
QStringList digests(const QString& root, const QString& skipped) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(skipped + '/') || it.fileInfo().isSymLink()) continue;
        out << path + ' ' +
                   QCryptographicHash::hash(fixtures::readBytes(path), QCryptographicHash::Sha256).toHex();
    }
    out.sort();
    return out;
}

// The swap, done once when a file reaches the chosen step. Hooks may run on a saver's thread.
struct Swap {
    Step at = Step::Write;
    QString folder;    // the folder swapped for the link
    QString attacker;  // where the link leads
    QString victim;    // what the link named like the temporary file leads to
    QString bystander; // what the link named like the output leads to
    std::mutex lock;
    bool done = false;
    QString failure;

    void operator()(Step step, const AtomicFile& file) {
        const std::lock_guard guard(lock);
        if (done || step != at) return;
        done = true;
        const QString moved = folder + ".moved";
        if (!QDir().mkpath(attacker) || !QFile::link(victim, attacker + '/' + file.tempName()) ||
            !QFile::link(bystander, attacker + '/' + QFileInfo(file.finalPath()).fileName()) ||
            !QFile::rename(folder, moved) || !QFile::link(attacker, folder))
            failure = QStringLiteral("the swap could not be made");
    }
};

// On the heap: the hook runs on a saver's thread, and the thread checker cannot follow vips'
// hand-over back to this one when a later row reuses the stack.
std::shared_ptr<Swap> swapAt(Step step) {
    auto swap = std::make_shared<Swap>();
    swap->at = step;
    return swap;
}

struct Output {
    const char* ext;
    const char* type;
    bool metadata; // carries the source's metadata: has a metadata step
};

const Output kOutputs[] = {
    {".jpg", "public.jpeg", true},
    {".png", "public.png", true},
    {".tiff", "public.tiff", true},
    {".jp2", "public.jpeg-2000", true},
    {".psd", "com.adobe.photoshop-image", true},
    {".gif", "com.compuserve.gif", false},
    {".bmp", "com.microsoft.bmp", false},
    {".tga", "com.truevision.tga-image", false},
    {".pict", "com.apple.pict", false},
    {".pdf", "com.adobe.pdf", false},
};

} // namespace

class TestHeldFolder : public QObject {
    Q_OBJECT
    QTemporaryDir fixtures_;
    QString photo_;

    // A camera photo: sRGB profile, Exif with GPS, IPTC, XMP, turned by its Orientation.
    bool makePhoto(const QString& path) {
        return fixtures::taggedJpeg(path) &&
               !fixtures::run(
                    "exiv2", {"-M", "set Exif.Image.Orientation 6", "-M", "set Xmp.dc.subject holiday", path})
                    .isNull();
    }

    // root/home holds the user's files the links lead to, root/src the source, root/out the
    // output folder with an earlier output in it, and the sub-folder Web when one is chosen.
    struct Layout {
        QString root, source, out, swapped;
        EngineSettings settings;
    };
    bool lay(const QTemporaryDir& dir, bool subFolder, Swap& swap, Layout* l) {
        l->root = dir.path();
        l->out = l->root + "/out";
        l->source = l->root + "/src/beach.jpg";
        const QString home = l->root + "/home";
        if (!QDir().mkpath(home) || !QDir().mkpath(l->root + "/src") || !QDir().mkpath(l->out) ||
            !QFile::copy(photo_, l->source) || !QFile::copy(photo_, home + "/wedding.jpg") ||
            !fixtures::writeBytes(home + "/notes.txt", "the user's own notes\n") ||
            !QFile::copy(photo_, l->out + "/earlier.jpg"))
            return false;
        l->settings = EngineSettings::windowDefaults();
        l->settings.copyEXIF = true;
        if (subFolder) {
            l->settings.DestinationFolderName = "Web";
            if (!QDir().mkpath(l->out + "/Web")) return false;
        }
        l->swapped = subFolder ? l->out + "/Web" : l->out;
        swap.folder = l->swapped;
        swap.attacker = l->root + "/theirs";
        swap.victim = home + "/wedding.jpg";
        swap.bystander = home + "/notes.txt";
        return true;
    }

    static void addLayouts(const char* what, Step step) {
        for (bool sub : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                what, sub ? QStringLiteral("sub-folder") : QStringLiteral("output folder"))))
                << sub << int(step);
    }

    void checkFailedAndNothingLeaked(const Layout& l, Swap& swap, const QString& reason,
                                     const QStringList& before) {
        {
            const std::lock_guard guard(swap.lock);
            QVERIFY2(swap.done, "the write never reached its step");
            QVERIFY2(swap.failure.isEmpty(), qPrintable(swap.failure));
        }
        QVERIFY2(reason.contains("its folder was replaced while it was written"), qPrintable(reason));
        const QString moved = l.swapped + ".moved";
        QCOMPARE(digests(l.root, moved), before);
        // The links stand as they were planted, and nothing else came into the folder they are in.
        QCOMPARE(QDir(swap.attacker)
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                     .size(),
                 2);
        QDirIterator links(swap.attacker,
                           QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (links.hasNext()) {
            links.next();
            QVERIFY2(links.fileInfo().isSymLink(), qPrintable(links.filePath()));
        }
        // The folder written into keeps nothing of the failed file.
        QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 l.swapped == l.out ? QStringList{"earlier.jpg"} : QStringList());
    }

private Q_SLOTS:
    void initTestCase() {
        photo_ = fixtures_.filePath("photo.jpg");
        QVERIFY(makePhoto(photo_));
    }
    void cleanup() { AtomicFile::setStepHook(nullptr); }

    void swappedWhileWritten_data() {
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("subFolder");
        QTest::addColumn<int>("step");
        for (const Output& o : kOutputs) {
            const auto add = [&](const char* when, Step step) {
                for (bool sub : {false, true})
                    QTest::newRow(qPrintable(
                        QStringLiteral("%1 %2, %3")
                            .arg(QString::fromLatin1(o.ext + 1).toUpper(), QLatin1String(when),
                                 sub ? QStringLiteral("sub-folder") : QStringLiteral("output folder"))))
                        << QString(o.ext) << QString(o.type) << sub << int(step);
            };
            add("during the encode", Step::Write);
            if (o.metadata) add("during the metadata step", Step::Metadata);
        }
        QTest::newRow("JPG at the rename, output folder") << ".jpg"
                                                          << "public.jpeg" << false << int(Step::Commit);
        QTest::newRow("JPG at the rename, sub-folder") << ".jpg"
                                                       << "public.jpeg" << true << int(Step::Commit);
    }
    void swappedWhileWritten() {
        QFETCH(QString, ext);
        QFETCH(QString, type);
        QFETCH(bool, subFolder);
        QFETCH(int, step);
        QTemporaryDir dir;
        const auto held = swapAt(Step(step));
        Swap& swap = *held;
        Layout l;
        QVERIFY(lay(dir, subFolder, swap, &l));
        const auto before = digests(l.root, l.swapped);

        AtomicFile::setStepHook([held](Step s, const AtomicFile& f) { (*held)(s, f); });
        FileContext ctx;
        ctx.outputFolder = l.out;
        const FileResult r = convertToFile(l.settings, ctx, l.source, ext, type);
        AtomicFile::setStepHook(nullptr);

        QVERIFY2(!r.ok, "the file was reported written");
        checkFailedAndNothingLeaked(l, swap, r.reason, before);
    }

    // The one PDF of a batch: its pages go out through the folder held open too.
    void combinedPdfSwappedWhileWritten_data() {
        QTest::addColumn<bool>("subFolder");
        QTest::addColumn<int>("step");
        addLayouts("during the document", Step::Write);
        addLayouts("at the rename", Step::Commit);
    }
    void combinedPdfSwappedWhileWritten() {
        QFETCH(bool, subFolder);
        QFETCH(int, step);
        QTemporaryDir dir;
        const auto held = swapAt(Step(step));
        Swap& swap = *held;
        Layout l;
        QVERIFY(lay(dir, subFolder, swap, &l));
        l.settings.encodeFormat = 10;
        l.settings.encodePDFSeperated = true;
        const QString second = l.root + "/src/harbour.jpg";
        QVERIFY(QFile::copy(l.source, second));
        const auto before = digests(l.root, l.swapped);

        AtomicFile::setStepHook([held](Step s, const AtomicFile& f) { (*held)(s, f); });
        FileContext ctx;
        ctx.outputFolder = l.out;
        CombinedPdf pdf;
        for (const QString& source : {l.source, second}) {
            const FileResult page =
                pdf.addPage(l.settings, l.out, source, makePdfPage(l.settings, ctx, source));
            QVERIFY2(page.ok, qPrintable(page.reason));
        }
        const QString error = pdf.close();
        AtomicFile::setStepHook(nullptr);

        checkFailedAndNothingLeaked(l, swap, error, before);
    }
};

QTEST_GUILESS_MAIN(TestHeldFolder)
#include "test_heldfolder.moc"
