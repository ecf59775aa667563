// Unpacking an update: a sound archive comes out whole; hostile ones are refused and leave
// nothing behind, inside or outside the folder.
#include "UpdaterTestUtil.h"
#include "updater/UpdateArchive.h"

#include <QDirIterator>

#include <QTemporaryDir>
#include <QTest>
#include <climits>

using namespace updatertest;

// Builds zip archives on disk, hands them to the updater's unpacking functions and inspects both
// the result and the file system afterwards. The hostile rows carry a list of entries, which this
// macro registers as a column type, along with an optional header patch and the limits to apply. A
// refusal is checked by its wording as well as by the absence of files, so a row cannot pass for
// the wrong reason. The slots share one temporary folder, and since unpacking demands a new
// target, each case uses names of its own.
Q_DECLARE_METATYPE(QList<updatertest::ZipEntry>)

class TestArchive : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Keeps archives and targets under the temporary folder, which is deleted together with the
    // test object.
    QString path(const QString& name) const { return dir_.path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    void soundArchive() {
        QList<ZipEntry> entries = updateEntries("2.0.0");
        // Links are allowed while they stay inside. The second one climbs with "..", but from
        // Resources that only reaches Vantrell.app.
        entries << zipLink(QStringLiteral("Vantrell.app/libx.so"),
                           QStringLiteral("Resources/SparkPlugHelper.sh"))
                << zipLink(QStringLiteral("Vantrell.app/Resources/up"), QStringLiteral("../VERSION"))
                << zipFile(QStringLiteral("Vantrell.app/setid"), "x", 04755)
                << zipFile(QStringLiteral("__MACOSX/._vantrell"), "junk");
        QVERIFY(writeZip(path("sound.zip"), entries));
        const QString out = path("sound");
        const updater::ExtractResult r = updater::extractArchive(path("sound.zip"), out);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(readAll(out + "/Vantrell.app/VERSION"), QByteArray("2.0.0"));
        QVERIFY(QFileInfo(out + "/Vantrell.app/vantrell").isExecutable());
        // symLinkTarget gives an absolute path even for a link stored as relative, hence the
        // comparison with a full path.
        QCOMPARE(QFileInfo(out + "/Vantrell.app/libx.so").symLinkTarget(),
                 QFileInfo(out + "/Vantrell.app/Resources/SparkPlugHelper.sh").canonicalFilePath());
        QCOMPARE(readAll(out + "/Vantrell.app/Resources/up"), QByteArray("2.0.0"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(out + "/Vantrell.app/setid").constData(), &st), 0);
        // Stored as 04755, the file arrives as 0755: the set-user-ID bit is stripped and the
        // ordinary permissions stay. stat is called directly because Qt's permission flags do not
        // show that bit.
        QCOMPARE(int(st.st_mode & 07777), 0755);
        // The __MACOSX entry is skipped without failing the archive.
        QVERIFY(!QFileInfo::exists(out + "/__MACOSX"));
        // The folder must be new: an earlier attempt's never counts.
        QVERIFY(!updater::extractArchive(path("sound.zip"), out).ok);
    }

    void hostile_data() {
        QTest::addColumn<QList<ZipEntry>>("entries");
        QTest::addColumn<int>("patchOffset"); // a central-directory field rewritten, 0 for none
        QTest::addColumn<quint32>("patchValue");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("maxEntries");
        QTest::addColumn<QString>("because");
        // The default limits; rows that do not test a limit pass them on unchanged.
        const updater::ExtractLimits d;
        const QString outside = path("outside.txt");

        // The sound entry comes first, so something may already be unpacked when the second is
        // refused and must then be removed.
        QTest::newRow("zip-slip") << QList<ZipEntry>{zipFile("Vantrell.app/ok", "a"),
                                                     zipFile("../outside.txt", "evil")}
                                  << 0 << 0u << qint64(d.maxBytes) << d.maxEntries
                                  << QStringLiteral("would leave");
        // Starting in Vantrell.app, the first ".." returns to the target folder and the second
        // leaves it, although the name begins harmlessly.
        QTest::newRow("zip-slip inside a name")
            << QList<ZipEntry>{zipFile("Vantrell.app/../../outside.txt", "evil")} << 0 << 0u
            << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("would leave");
        // The path would end at Vantrell.app/b, inside the folder, but it is refused all the same:
        // the rule looks at the ".." and not at where the name ends up.
        QTest::newRow("climbs and comes back")
            << QList<ZipEntry>{zipFile("Vantrell.app/a/../b", "x")} << 0 << 0u << qint64(d.maxBytes)
            << d.maxEntries << QStringLiteral("would leave");
        QTest::newRow("absolute path") << QList<ZipEntry>{zipFile(outside, "evil")} << 0 << 0u
                                       << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("would leave");
        // From Vantrell.app one ".." reaches the target folder and two reach its parent, so the
        // link leads out.
        QTest::newRow("link out of the folder")
            << QList<ZipEntry>{zipFolder("Vantrell.app/"), zipLink("Vantrell.app/up", "../..")} << 0 << 0u
            << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("leads out");
        QTest::newRow("absolute link") << QList<ZipEntry>{zipLink("Vantrell.app/etc", "/etc")} << 0 << 0u
                                       << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("leads out");
        // Counted as plain text, here/../.. ends at the target folder and looks harmless. But
        // "here" points to Vantrell.app itself, so the system's first ".." already reaches the
        // target folder and the second leaves it. A check must therefore allow for links unpacked
        // earlier.
        QTest::newRow("link climbing out of another link")
            << QList<ZipEntry>{zipFolder("Vantrell.app/"), zipLink("Vantrell.app/here", "."),
                               zipLink("Vantrell.app/away", "here/../..")}
            << 0 << 0u << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("leads out");
        // The link stays inside, so the file would too; writing through a link is refused
        // regardless of where it leads.
        QTest::newRow("file written through a link")
            << QList<ZipEntry>{zipFolder("Vantrell.app/"), zipLink("Vantrell.app/me", "."),
                               zipFile("Vantrell.app/me/x", "x")}
            << 0 << 0u << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("through symlink");
        // External attributes (offset 38) with a character device's mode.
        QTest::newRow("device") << QList<ZipEntry>{zipFile("Vantrell.app/tty", "")} << 38
                                << quint32((S_IFCHR | 0644) << 16) << qint64(d.maxBytes) << d.maxEntries
                                << QStringLiteral("device");
        // Four entries against a limit of three; the limit appears in the message.
        QTest::newRow("too many entries")
            << QList<ZipEntry>{zipFile("a", "1"), zipFile("b", "2"), zipFile("c", "3"), zipFile("d", "4")}
            << 0 << 0u << qint64(d.maxBytes) << 3 << QStringLiteral("more than 3 entries");
        // The entry unpacks to 2^30 bytes while the zip stays small, since zeros compress well.
        // The row relies on the default byte limit being lower than that.
        QTest::newRow("a gigabyte of zeros")
            << QList<ZipEntry>{{"Vantrell.app/zeros", {}, ZipEntry::File, {}, 0644, qint64(1) << 30}} << 0
            << 0u << qint64(d.maxBytes) << d.maxEntries << QStringLiteral("larger than");
        // The uncompressed size (offset 24) made small: the disk writer stops at the declared
        // size with a warning, which fails the unpacking.
        QTest::newRow("more bytes than declared")
            << QList<ZipEntry>{{"Vantrell.app/zeros", {}, ZipEntry::File, {}, 0644, qint64(3) << 20}} << 24
            << 100u << (qint64(1) << 20) << d.maxEntries << QStringLiteral("Truncating file at 100 bytes");
    }

    void hostile() {
        QFETCH(QList<ZipEntry>, entries);
        QFETCH(int, patchOffset);
        QFETCH(quint32, patchValue);
        QFETCH(qint64, maxBytes);
        QFETCH(int, maxEntries);
        const QString zip = path(QStringLiteral("hostile-%1.zip").arg(QTest::currentDataTag()));
        QVERIFY(writeZip(zip, entries));
        // Only the central directory is patched here. The Unix mode sits in the upper 16 bits of
        // the external attributes, which is why the row shifts its value by 16.
        if (patchOffset == 38) QVERIFY(patchZip(zip, "PK\x01\x02", 38, patchValue));
        if (patchOffset == 24) {
            // The uncompressed size, in the central directory and the local header.
            QVERIFY(patchZip(zip, "PK\x01\x02", 24, patchValue));
            // The same size field has a different offset in a local header, 22 instead of 24. Both
            // copies are changed so that they agree on the false size.
            QVERIFY(patchZip(zip, "PK\x03\x04", 22, patchValue));
        }
        const QString out = path(QStringLiteral("hostile-%1").arg(QTest::currentDataTag()));
        const updater::ExtractResult r = updater::extractArchive(zip, out, {maxBytes, maxEntries});
        QVERIFY(!r.ok);
        QFETCH(QString, because);
        // Checks why the archive was refused; otherwise a broken test archive would pass as a
        // successful refusal.
        QVERIFY2(r.error.contains(because), qPrintable(r.error));
        QVERIFY2(!QFileInfo::exists(out), "a refused archive leaves no folder behind");
        // Both climbing names would land here, one level above the target; the next check looks
        // one level higher still.
        QVERIFY(!QFileInfo::exists(path("outside.txt")));
        QVERIFY(!QFileInfo::exists(dir_.path() + "/../outside.txt"));
    }

    void refusedDeeperThanAPathCanName() {
        // Folders 8 KiB deep (the disk writer makes them, working its way down), then a refused
        // entry: the removal by path would stop at PATH_MAX and leave them.
        QString deep;
        // Each round adds 13 characters. With a PATH_MAX of 4096 the loop ends after 631 folders
        // at 8203 characters, about twice what a single path may hold.
        while (deep.size() < 2 * PATH_MAX)
            deep += QStringLiteral("Vantrell.app/");
        // The order matters: the deep folders must already be on disk when the last entry is
        // refused, or there would be nothing to clean up.
        QVERIFY(writeZip(path("deep.zip"), {zipFolder(deep), zipFile(deep + QStringLiteral("x"), "x"),
                                            zipFile(QStringLiteral("../outside.txt"), "evil")}));
        const QString out = path("deep");
        const updater::ExtractResult r = updater::extractArchive(path("deep.zip"), out);
        QVERIFY(!r.ok);
        QVERIFY2(!QFileInfo::exists(out), "nothing of the refused archive stays, however deep");
        QVERIFY(!QFileInfo::exists(path("outside.txt")));
    }

    void diskFullWhileUnpacking() {
        // Past the file-size limit a write fails as on a full disk; the writer only warns.
        QList<ZipEntry> entries = updateEntries("2.0.0");
        // Eight MiB of zeros, well past the 2 MiB limit set below, though the compressed archive
        // is small.
        entries << ZipEntry{
            QStringLiteral("Vantrell.app/libbig.so"), {}, ZipEntry::File, {}, 0644, qint64(8) << 20};
        QVERIFY(writeZip(path("big.zip"), entries));
        const QString out = path("big");
        updater::ExtractResult r;
        {
            // The limit applies to the whole process, so it is set after the archive is written
            // and lifted by the closing brace before the checks run.
            const FileSizeLimit limit(2 << 20);
            r = updater::extractArchive(path("big.zip"), out);
        }
        QVERIFY(!r.ok);
        // The message must name the entry that did not fit, which shows that the smaller files
        // before it were not the cause.
        QVERIFY2(r.error.contains(QStringLiteral("\"Vantrell.app/libbig.so\": Write failed")),
                 qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(out));
    }

    void checksum() {
        QVERIFY(writeFile(path("sum.bin"), "The quick brown fox"));
        const QString md5 = QString::fromLatin1(
            QCryptographicHash::hash("The quick brown fox", QCryptographicHash::Md5).toHex());
        QCOMPARE(updater::fileMD5(path("sum.bin")), md5);
        // A missing file gives this fixed digest and not an empty string, so an empty result
        // cannot be used as the sign of a missing file.
        QCOMPARE(updater::fileMD5(path("missing")), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));

        QVERIFY(writeZip(path("signed.zip"), updateEntries("3.0.0")));
        const QString sig = updater::fileMD5(path("signed.zip"));
        // The feed's digits match in either letter case; anything else unpacks nothing.
        QVERIFY(
            updater::verifyAndExtract(path("signed.zip"), sig.toUpper(), path("signed-upper")).extract.ok);
        // An empty expected signature counts as a mismatch, not as "no check wanted". The computed
        // digest is still returned, so a caller can report it.
        const updater::ExtractOutcome wrong =
            updater::verifyAndExtract(path("signed.zip"), QString(), path("signed-empty"));
        QVERIFY(!wrong.signatureMatches);
        QCOMPARE(wrong.md5, sig);
        // The digest is compared before unpacking starts, so a mismatch does not even create the
        // folder.
        QVERIFY(!QFileInfo::exists(path("signed-empty")));
        // Only letter case is forgiven: a trailing blank from the feed, whose values are not
        // trimmed, makes the signature fail.
        QVERIFY(
            !updater::verifyAndExtract(path("signed.zip"), sig + ' ', path("signed-blank")).signatureMatches);
    }

    // A server's error page saved under a zip name must fail as an archive and leave no empty
    // folder behind.
    void notAnArchive() {
        QVERIFY(writeFile(path("page.zip"), "<html>Not found</html>"));
        const updater::ExtractResult r = updater::extractArchive(path("page.zip"), path("page"));
        QVERIFY(!r.ok);
        QVERIFY(!QFileInfo::exists(path("page")));
    }
};

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
