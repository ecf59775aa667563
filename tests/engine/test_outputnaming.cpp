/*
 * Checks how an output file gets its format, its name and its folder before anything is encoded.
 * Each table-driven slot runs once per row of the matching slot ending in _data, and the naming
 * tests lay out real files in temporary folders because the result depends on what is on disk.
 * CreateOutputFile answers with a path or an error, and the tests read both. Batches add a claims
 * object passed from call to call, which stands in for files that have a name but are not written
 * yet.
 */
#include "engine/OutputNaming.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace engine;

namespace {
// QVERIFY only leaves this helper when it fails: the test is marked as failed, but its caller
// carries on. The parent folder must exist already, since opening a file doesn't create one.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}
} // namespace

class TestOutputNaming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatTable_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("pdfSeperated");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("combined");
        QTest::newRow("same JPG") << 0 << "/a/photo.JPG" << false << ".jpg" << "public.jpeg" << false;
        // Row 0 follows the source's type but not its spelling: .tif becomes .tiff, and .JPG above
        // becomes .jpg.
        QTest::newRow("same tif") << 0 << "/a/scan.tif" << false << ".tiff" << "public.tiff" << false;
        QTest::newRow("same pct") << 0 << "/a/old.pct" << false << ".pict" << "com.apple.pict" << false;
        // A source type with no output format of its own falls back to JPEG in row 0, as does a
        // name without an extension.
        QTest::newRow("same heic") << 0 << "/a/x.heic" << false << ".jpg" << "public.jpeg" << false;
        QTest::newRow("same none") << 0 << "/a/noext" << false << ".jpg" << "public.jpeg" << false;
        // A combined PDF has an empty extension and type, so callers have to look at the combined
        // flag. The upper-case .PDF shows that letter case doesn't matter here.
        QTest::newRow("same pdf, one doc") << 0 << "/a/x.PDF" << true << "" << "" << true;
        QTest::newRow("jpeg") << 1 << "/a/x.png" << false << ".jpg" << "public.jpeg" << false;
        QTest::newRow("png") << 2 << "/a/x" << false << ".png" << "public.png" << false;
        QTest::newRow("tiff") << 3 << "/a/x" << false << ".tiff" << "public.tiff" << false;
        QTest::newRow("gif") << 4 << "/a/x" << false << ".gif" << "com.compuserve.gif" << false;
        QTest::newRow("bmp") << 5 << "/a/x" << false << ".bmp" << "com.microsoft.bmp" << false;
        QTest::newRow("tga") << 6 << "/a/x" << false << ".tga" << "com.truevision.tga-image" << false;
        QTest::newRow("jp2") << 7 << "/a/x" << false << ".jp2" << "public.jpeg-2000" << false;
        QTest::newRow("pict") << 8 << "/a/x" << false << ".pict" << "com.apple.pict" << false;
        QTest::newRow("psd") << 9 << "/a/x" << false << ".psd" << "com.adobe.photoshop-image" << false;
        QTest::newRow("pdf") << 10 << "/a/x" << false << ".pdf" << "com.adobe.pdf" << false;
        QTest::newRow("pdf, one doc") << 10 << "/a/x" << true << "" << "" << true;
        // Rows run from 0 to 10; a number beyond them gives JPEG instead of an error.
        QTest::newRow("out of range") << 42 << "/a/x" << false << ".jpg" << "public.jpeg" << false;
    }
    void formatTable() {
        QFETCH(int, row);
        QFETCH(QString, source);
        QFETCH(bool, pdfSeperated);
        // The source only matters for row 0, where getFormat turns it into a concrete format; row
        // 1 with x.png still gives .jpg. The PDF flag comes in at the second step.
        const OutputFormat f = lookupFormat(getFormat(row, source), pdfSeperated);
        QTEST(f.extension, "extension");
        QTEST(f.typeIdentifier, "type");
        QTEST(f.combinedPdf, "combined");
    }

    void naming_data() {
        QTest::addColumn<QString>("prefixField"); // encodeSuffix, labelled "Prefix:"
        QTest::addColumn<QString>("suffixField"); // encodePrefix, labelled "Suffix:"
        QTest::addColumn<QString>("subFolder");
        QTest::addColumn<bool>("sameFolder");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QStringList>("existing"); // relative to the output folder
        QTest::addColumn<QString>("source");       // relative to the source folder
        QTest::addColumn<QString>("expected");     // relative to the base folder
        // A test row accepts only values of its column's exact type, so the empty case needs a
        // real QStringList.
        const QStringList none;
        QTest::newRow("prefix and suffix")
            << "new_" << "_web" << "" << false << false << none << "beach.png" << "new_beach_web.jpg";
        QTest::newRow("sub-folder loses colon")
            << "" << "" << "Image:Set" << false << false << none << "beach.png" << "ImageSet/beach.jpg";
        // Slashes go and dots stay: "../" becomes "..", "/x" becomes "x" and "a/../b" becomes
        // "a..b". What remains is one folder name and one file name, with no step up to a parent.
        QTest::newRow("separators removed")
            << "../" << "/x" << "a/../b" << false << false << none << "beach.png" << "a..b/..beachx.jpg";
        // Removing separators leaves ".." as it is, and it would still name the parent folder, so
        // it counts as no sub-folder.
        QTest::newRow("dot-dot sub-folder is none")
            << "" << "" << ".." << false << false << none << "beach.png" << "beach.jpg";
        // The numbered fallback is built from the source's bare name: p_beach.jpg is taken, and
        // the result is beach_1.jpg without the prefix.
        QTest::newRow("exists, overwrite off")
            << "p_" << "" << "" << false << false << QStringList{"p_beach.jpg"} << "beach.png" << "beach_1.jpg";
        QTest::newRow("exists, overwrite on")
            << "" << "" << "" << false << true << QStringList{"beach.jpg"} << "beach.png" << "beach.jpg";
        QTest::newRow("_1 taken too, overwrite off")
            << "" << "" << "" << false << false << QStringList{"beach.jpg", "beach_1.jpg"} << "beach.png"
            << "beach_2.jpg";
        // Source and output would both be beach.jpg in one folder. Overwriting doesn't extend to
        // the source, so the number is added even though the setting is on.
        QTest::newRow("the source itself, overwrite on")
            << "" << "" << "" << true << true << none << "beach.jpg" << "beach_1.jpg";
    }
    void naming() {
        QFETCH(QString, prefixField);
        QFETCH(QString, suffixField);
        QFETCH(QString, subFolder);
        QFETCH(bool, sameFolder);
        QFETCH(bool, overwrite);
        QFETCH(QStringList, existing);
        QFETCH(QString, source);
        QFETCH(QString, expected);

        QTemporaryDir srcDir, outDir;
        const QString src = srcDir.filePath(source);
        touch(src);
        const QString base = sameFolder ? srcDir.path() : outDir.path();
        // These files must be there before the call, because naming looks at the disk to see what
        // is taken.
        for (const QString& e : existing) touch(QDir(base).filePath(e));

        EngineSettings s;
        // The text in front goes into encodeSuffix and the text behind into encodePrefix.
        // Exchanged, the first row would give _webbeachnew_.jpg.
        s.encodeSuffix = prefixField;
        s.encodePrefix = suffixField;
        s.DestinationFolderName = subFolder;
        s.sameFolderasSource = sameFolder;
        s.EncodeOverwriteFiles = overwrite;
        // The output folder is passed in every row, so the same-folder row also shows that
        // sameFolderasSource wins over it.
        const NamingResult r = CreateOutputFile(s, outDir.path(), src, ".jpg");
        QCOMPARE(r.path, QDir(base).filePath(expected));
        QVERIFY(QFileInfo(r.path).absolutePath().startsWith(base));
    }

    // What stands where the sub-folder should be: only a folder of its own is written into.
    void whatStandsAtTheSubFolder_data() {
        QTest::addColumn<QString>("standing"); // none, folder, link, dangling link, file
        QTest::addColumn<QString>("error");    // empty: the output goes into OUT/Web
        QTest::newRow("nothing: made") << "none"
                                       << "";
        QTest::newRow("a folder") << "folder"
                                  << "";
        QTest::newRow("a link to a folder elsewhere") << "link"
                                                      << "is a symbolic link";
        // QFileInfo::exists follows links and says false for this one, so a plain existence test
        // would take the place for free.
        QTest::newRow("a link to nothing") << "dangling link"
                                           << "is a symbolic link";
        QTest::newRow("a file") << "file"
                                << "is not a folder";
    }
    void whatStandsAtTheSubFolder() {
        QFETCH(QString, standing);
        QFETCH(QString, error);
        QTemporaryDir srcDir, outDir, elsewhere;
        const QString src = srcDir.filePath("beach.png");
        touch(src);
        const QString sub = outDir.filePath("Web");
        if (standing == "folder") QVERIFY(QDir().mkdir(sub));
        if (standing == "link") QVERIFY(QFile::link(elsewhere.path(), sub));
        if (standing == "dangling link") QVERIFY(QFile::link(elsewhere.filePath("gone"), sub));
        if (standing == "file") touch(sub);

        EngineSettings s;
        s.DestinationFolderName = "Web";
        const NamingResult r = CreateOutputFile(s, outDir.path(), src, ".jpg");
        if (error.isEmpty()) {
            QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
            QCOMPARE(r.path, outDir.filePath("Web/beach.jpg"));
            // isDir follows links, so a link to a folder would pass it; the second test rules that
            // out. In the first row the folder is here only because CreateOutputFile made it.
            QVERIFY(QFileInfo(sub).isDir() && !QFileInfo(sub).isSymLink());
        } else {
            QVERIFY(r.path.isEmpty());
            // The message has to carry both the reason and the full path of what stands in the
            // way.
            QVERIFY2(r.error.contains(error) && r.error.contains(sub), qPrintable(r.error));
        }
        // Checked in every row: nothing may have gone through the link. Hidden entries are
        // included so that a dot file would be noticed too.
        QVERIFY(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }

    // With no folder to write into, the answer is an empty path plus a message, not a path
    // relative to the working directory.
    void noOutputFolderIsAnError() {
        EngineSettings s;
        const NamingResult r = CreateOutputFile(s, QString(), "/tmp/x.png", ".jpg");
        QVERIFY(r.path.isEmpty());
        QVERIFY(!r.error.isEmpty());
    }

    // Names given to files of the batch that are not written yet count as taken; a name that
    // differs only in letter case is another file in a folder that tells case apart.
    void claimedNames_data() {
        QTest::addColumn<QStringList>("sources"); // in batch order, relative to the source folder
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QStringList>("expected");
        const QStringList twoBeaches{"a/beach.png", "b/beach.tif"};
        // The sources differ in folder and type, yet both map to beach.jpg; the second one moves
        // on to beach_1.jpg.
        QTest::newRow("one name twice") << twoBeaches << false << QStringList{"beach.jpg", "beach_1.jpg"};
        QTest::newRow("overwriting spares the batch's own")
            << twoBeaches << true << QStringList{"beach.jpg", "beach_1.jpg"};
        QTest::newRow("fallback claimed too")
            << QStringList{"a/beach.png", "b/beach.png", "c/beach.png"} << false
            << QStringList{"beach.jpg", "beach_1.jpg", "beach_2.jpg"};
        // This row needs a temporary folder on a file system that tells letter case apart.
        QTest::newRow("letter case kept apart")
            << QStringList{"a/Beach.png", "b/beach.png"} << false << QStringList{"Beach.jpg", "beach.jpg"};
    }
    void claimedNames() {
        QFETCH(QStringList, sources);
        QFETCH(bool, overwrite);
        QFETCH(QStringList, expected);
        QTemporaryDir srcDir, outDir;
        EngineSettings s;
        s.EncodeOverwriteFiles = overwrite;
        // One object serves the whole batch. With a new one for each call, every source here would
        // get beach.jpg, since no output is ever written.
        OutputNameClaims claims;
        for (int i = 0; i < sources.size(); ++i) {
            const QString src = srcDir.filePath(sources[i]);
            QVERIFY(QDir().mkpath(QFileInfo(src).absolutePath()));
            touch(src);
            const NamingResult r = CreateOutputFile(s, outDir.path(), src, ".jpg", &claims);
            QCOMPARE(r.path, outDir.filePath(expected[i]));
        }
        // Naming only hands out paths. A placeholder file left behind would make the disk, not the
        // claims, keep the names apart.
        QVERIFY2(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(), "naming wrote a file");
    }
};

// Runs the slots without a GUI application, so no display is needed. The class is declared in a
// .cpp file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestOutputNaming)
#include "test_outputnaming.moc"
