/*
 * Checks path handling, folder and date operations, the special folders, and the helpers that
 * remove trees, read small files and clear a name, mostly against a real file system. Data
 * functions supply rows of input and expected result to the test of the same name. One temporary
 * folder, dir_, serves the whole run and make() puts files into it. What a test leaves there is
 * still present for the next ones, so file names must not clash between tests.
 */
#include "platform/FileRef.h"
#include "platform/Folders.h"
#include "platform/SmallFile.h"

#include <QtTest>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

class TestFiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Returns the full path, or a null string if the file can't be opened for writing. An existing
    // file of that name is overwritten. The data is flushed when f goes out of scope, so callers
    // can use the file at once.
    QString make(const QString& name, const QByteArray& data = "x") {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(data);
        return f.fileName();
    }

private Q_SLOTS:
    // The extension starts after the last dot, unless that dot is the first or the last character
    // of the name. So archive.tar.gz splits into archive.tar and gz, while .profile and "name."
    // keep their whole name as the base and have no extension.
    void names_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("base");
        QTest::newRow("plain") << "/p/photo.JPG"
                               << "photo.JPG"
                               << "JPG"
                               << "photo";
        QTest::newRow("two dots") << "/p/archive.tar.gz"
                                  << "archive.tar.gz"
                                  << "gz"
                                  << "archive.tar";
        QTest::newRow("no dot") << "/p/README"
                                << "README"
                                << ""
                                << "README";
        QTest::newRow("dot file") << "/p/.profile"
                                  << ".profile"
                                  << ""
                                  << ".profile";
        QTest::newRow("trailing dot") << "/p/name."
                                      << "name."
                                      << ""
                                      << "name.";
        QTest::newRow("dot file with ext") << "/p/.hidden.png"
                                           << ".hidden.png"
                                           << "png"
                                           << ".hidden";
        QTest::newRow("spaces") << "/p/my photo.tiff"
                                << "my photo.tiff"
                                << "tiff"
                                << "my photo";
        // The path is normalised before the name is taken: this one becomes /p/r/x.png. Without
        // that, the trailing slash would leave an empty name.
        QTest::newRow("cleaned") << "/p/q/../r//x.png/"
                                 << "x.png"
                                 << "png"
                                 << "x";
    }
    void names() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QFETCH(QString, base);
        const FileRef f(path);
        QCOMPARE(f.name(), name);
        QCOMPARE(f.extension(), extension);
        QCOMPARE(f.nameWithoutExtension(), base);
    }

    void parentAndChild() {
        const FileRef f("/a/b/c.jpg");
        QCOMPARE(f.parent().posixPath(), QString("/a/b"));
        // Three steps lead from /a/b/c.jpg over /a/b and /a to the root. The parent of the root is
        // null, so a walk upwards has an end.
        QCOMPARE(f.parent().parent().parent().posixPath(), QString("/"));
        QVERIFY(FileRef("/").parent().isNull());
        QCOMPARE(FileRef("/a").child("b.png").posixPath(), QString("/a/b.png"));
        // The root already ends in a slash, so joining must not add a second one.
        QCOMPARE(FileRef("/").child("etc").posixPath(), QString("/etc"));
        QCOMPARE(FileRef("relative.png").posixPath(), QDir::current().absoluteFilePath("relative.png"));
        QVERIFY(FileRef().isNull() && FileRef("").isNull());
    }

    // A slash in the name turns into a colon, which keeps the result a single path component. In
    // "..:..:etc:passwd" the dots have no special meaning, since only a component that is exactly
    // "." or ".." has one. Those two names, and the empty one, can't name a child and give a null
    // reference.
    void childNeverLeavesItsFolder_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: null reference
        QTest::newRow("slash") << "2024/05 shoot"
                               << "/out/2024:05 shoot";
        QTest::newRow("traversal") << "../../etc/passwd"
                                   << "/out/..:..:etc:passwd";
        QTest::newRow("dot dot") << ".."
                                 << "";
        QTest::newRow("dot") << "."
                             << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void childNeverLeavesItsFolder() {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const FileRef c = FileRef("/out").child(name);
        // A null reference has an empty path, so the rows that expect a null reference pass
        // through this same comparison.
        QCOMPARE(c.posixPath(), expected);
        if (!c.isNull()) QCOMPARE(c.parent().posixPath(), QString("/out"));
    }

    // Code may chain calls on a reference without testing it at each step: a null one answers with
    // false, zero, an invalid date or another null reference.
    void nullReferenceFailsQuietly() {
        const FileRef none;
        QVERIFY(!none.exists() && !none.isFolder() && !none.isWriteable());
        QVERIFY(none.child("x").isNull() && none.parent().isNull());
        QVERIFY(!none.createAsFolder());
        QVERIFY(!none.setModificationDate(QDateTime::currentDateTime()));
        QVERIFY(!none.modificationDate().isValid());
        QCOMPARE(none.count(), 0);
    }

    void existenceAndFolders() {
        QVERIFY(dir_.isValid());
        const FileRef root(dir_.path());
        const FileRef file(make("a.png", QByteArray(5000, 'p')));
        QVERIFY(file.exists() && !file.isFolder() && file.isWriteable());
        QVERIFY(file.physicalSize() >= 4096); // at least one block for 5000 bytes
        QVERIFY(!root.child("missing").exists());

        const FileRef sub = root.child("sub");
        QVERIFY(sub.createAsFolder());
        QVERIFY(sub.createAsFolder()); // already there
        QVERIFY(sub.isFolder());
        QVERIFY(!file.createAsFolder());                       // a file of that name
        QVERIFY(!root.child("x").child("y").createAsFolder()); // parent missing
        // The two direct entries are a.png and sub. This holds only while no earlier test leaves
        // files in dir_; QtTest runs the slots in the order of their declaration, so tests that
        // create files there belong further down.
        QCOMPARE(root.count(), 2);
        QCOMPARE(sub.count(), 0);
        QCOMPARE(file.count(), 0);
    }

    void dates() {
        const FileRef file(make("dated.jpg"));
        const FileRef folder(dir_.path());
        // The 250 ms show that the fraction of a second survives both setting and reading.
        // QFileInfo reads the date back as well, so an error made equally in the setter and the
        // getter would not go unseen.
        const QDateTime when = QDateTime::fromString("2014-03-05T15:04:05.250Z", Qt::ISODateWithMs);
        QVERIFY(file.setModificationDate(when));
        QCOMPARE(file.modificationDate().toUTC(), when.toUTC());
        QCOMPARE(QFileInfo(file.posixPath()).lastModified().toUTC(), when.toUTC());
        // A time before 1970 with a fraction is the hard case for the conversion. This one is
        // -1500 ms from the epoch, which a timespec holds as -2 s plus 500,000,000 ns, because its
        // nanoseconds can't be negative. Rounding towards zero would give -1 s and a wrong date.
        const QDateTime old = QDateTime::fromString("1969-12-31T23:59:58.500Z", Qt::ISODateWithMs);
        QVERIFY(folder.setModificationDate(old));
        QCOMPARE(folder.modificationDate().toUTC(), old.toUTC());
        QVERIFY(!file.setModificationDate(QDateTime()));
        QVERIFY(!FileRef(dir_.filePath("nope")).setModificationDate(when));
        // The birth time is kept by most Linux file systems; where it is, it must not follow the
        // modification time we just set into the past.
        const QDateTime born = file.creationDate();
        if (born.isValid()) QVERIFY(born > when);
    }

    void specialFolders() {
        QTemporaryDir home;
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        // These variables take precedence over the defaults derived from HOME, so the expected
        // paths below hold only when they are unset.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CONFIG_DIRS"})
            qunsetenv(v);
        QCOMPARE(SpecialFolder::Home().posixPath(), home.path());
        QCOMPARE(SpecialFolder::Preferences().posixPath(), home.path() + "/.config");
        QCOMPARE(SpecialFolder::ApplicationSupport().posixPath(), home.path() + "/.local/share");
        // The home folder was created empty a moment ago, so the folder can exist only because
        // asking for it created it.
        QVERIFY(SpecialFolder::Preferences().isFolder());
        QVERIFY(SpecialFolder::ApplicationSupport().isFolder());
        const FileRef pictures = SpecialFolder::Pictures();
        QVERIFY(pictures.posixPath().startsWith(home.path()));
        QVERIFY(pictures.isFolder());
        QVERIFY(!SpecialFolder::Documents().isNull());

        // The new value must show in the next call, so the location can't be cached from the
        // earlier ones.
        qputenv("XDG_CONFIG_HOME", (home.path() + "/cfg").toLocal8Bit());
        QCOMPARE(SpecialFolder::Preferences().posixPath(), home.path() + "/cfg");
        qputenv("HOME", savedHome);
    }

    void removeTreeAtAnyDepth() {
        // Folders far deeper than a path can name, files on the way, and links to a file and a
        // folder outside at the bottom: all of the tree goes, nothing the links lead to.
        const QString outside = make(QStringLiteral("outside.txt"), "keep");
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("outside-folder/inner")));
        const QString outsideFolder = dir_.filePath(QStringLiteral("outside-folder"));
        const QString root = dir_.filePath(QStringLiteral("tree"));
        QVERIFY(QDir().mkdir(root));
        // The tree is built relative to an open descriptor, because a full path to the lower
        // levels would exceed PATH_MAX and be refused by the system.
        int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        const QByteArray level = "a-folder-of-a-deep-tree";
        // Each level adds 23 characters and a slash. With a PATH_MAX of 4096 the loop runs while
        // depth * 24 < 12288, which makes 512 levels, with a file in every sixteenth.
        for (int depth = 0; depth * (level.size() + 1) < 3 * PATH_MAX; ++depth) {
            QCOMPARE(::mkdirat(fd, level.constData(), 0700), 0);
            if (depth % 16 == 0) {
                const int file = ::openat(fd, "photo.jpg", O_WRONLY | O_CREAT, 0600);
                QVERIFY(file >= 0);
                ::close(file);
            }
            // The child is opened before its parent is closed, since it can be reached only
            // through the parent. No more than two folders are open at once, so the depth can't
            // exhaust the descriptors.
            const int child = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = child;
            QVERIFY(fd >= 0);
        }
        // After the loop fd is the deepest folder, so removal meets the links only once it has
        // come all the way down.
        QCOMPARE(::symlinkat(QFile::encodeName(outside).constData(), fd, "to-a-file"), 0);
        QCOMPARE(::symlinkat(QFile::encodeName(outsideFolder).constData(), fd, "to-a-folder"), 0);
        ::close(fd);

        QVERIFY(removeTree(root));
        QVERIFY(!QFileInfo::exists(root));
        // Four bytes are the length of "keep": the target still exists and was not truncated
        // either.
        QCOMPARE(QFileInfo(outside).size(), 4);
        QVERIFY(QFileInfo(outsideFolder + QStringLiteral("/inner")).isDir());
        QVERIFY2(removeTree(root), "a tree that is gone already counts as removed");

        // A link given itself is removed, not what it leads to; so is a plain file.
        const QString link = dir_.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(outsideFolder, link));
        QVERIFY(removeTree(link));
        QVERIFY(!QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(outsideFolder + QStringLiteral("/inner")).isDir());
        QVERIFY(removeTree(outside));
        QVERIFY(!QFileInfo::exists(outside));
    }

    void temporaryIsPrivateAndStable() {
        const FileRef t = SpecialFolder::Temporary();
        QVERIFY(t.isFolder());
        // A second call must give the same folder, so callers may ask again instead of keeping the
        // reference.
        QCOMPARE(SpecialFolder::Temporary(), t);
        const auto perms = QFileInfo(t.posixPath()).permissions();
        QVERIFY(!(perms & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    }

    // The kind selects the set-up in smallFiles() and also becomes part of the file name, which
    // gives each row its own path in the shared folder.
    void smallFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("a small file") << "small" << true;
        QTest::newRow("an empty file") << "empty" << true;
        QTest::newRow("a file of exactly the limit") << "limit" << true;
        QTest::newRow("a link to a small file") << "link" << true;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("a byte over the limit") << "over" << false;
        QTest::newRow("200 MiB, sparse") << "huge" << false;
        QTest::newRow("a link to /dev/zero") << "zero" << false;
        QTest::newRow("a FIFO with no writer") << "fifo" << false;
        QTest::newRow("a link to a FIFO with no writer") << "fifo link" << false;
        QTest::newRow("a folder") << "folder" << false;
    }

    void smallFiles() {
        // Read only what is a regular file within the bound; the rest, never opened, reads as
        // missing (a FIFO would hold the call until a writer came).
        QFETCH(QString, kind);
        // replace() changes the string it is called on, so it works on a copy; the comparisons
        // below need kind with its space, as in "fifo link".
        const QString path = dir_.filePath(QStringLiteral("prefs-") + QString(kind).replace(' ', '-'));
        const QString fifo = dir_.filePath(QStringLiteral("pipe-") + QString(kind).replace(' ', '-'));
        // The carriage return at the end shows that the bytes come back as stored, without any
        // conversion of line ends.
        QByteArray data = "<key>Window_Height 472</key>\r";
        if (kind == "small" || kind == "link") {
            // make() takes a name within dir_, not a full path. For a link the data goes into a
            // file with the suffix .target, and path itself becomes the link.
            QVERIFY(!make(QFileInfo(path).fileName() + (kind == "link" ? ".target" : ""), data).isEmpty());
            if (kind == "link") QVERIFY(QFile::link(path + ".target", path));
        } else if (kind == "empty") {
            data.clear();
            QVERIFY(!make(QFileInfo(path).fileName(), data).isEmpty());
        } else if (kind == "limit" || kind == "over") {
            // The bound is inclusive: a file of exactly kSettingsFileLimit bytes is read, one byte
            // more is refused.
            data = QByteArray(kSettingsFileLimit + (kind == "over" ? 1 : 0), 'k');
            QVERIFY(!make(QFileInfo(path).fileName(), data).isEmpty());
        } else if (kind == "huge") {
            QVERIFY(!make(QFileInfo(path).fileName(), "").isNull());
            // Extending the file by truncate sets its size to 200 * 1,048,576 = 209,715,200 bytes
            // without writing them, so the row costs hardly any time or disk space.
            QVERIFY(::truncate(QFile::encodeName(path).constData(), off_t(200) << 20) == 0);
        } else if (kind == "zero") {
            // A device reports a size of 0 but never stops delivering bytes, so a check of the
            // size alone would let it through; the type of the link's target has to be checked as
            // well.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "fifo link") {
            QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
            QVERIFY(QFile::link(fifo, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        }
        QFETCH(bool, read);
        // The optional tells an empty file, which has a value of zero bytes, from one that was
        // refused. For "missing" no branch above created anything.
        const std::optional<QByteArray> bytes = readSmallFile(path);
        QCOMPARE(bytes.has_value(), read);
        if (read) QCOMPARE(*bytes, data);
    }

    void clearingForAFile() {
        // What no rename should write through goes by its name; regular files, links to them and
        // folders stay, and what a link leads to is never touched.
        const QString fifo = dir_.filePath("clear-pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString toFifo = dir_.filePath("clear-link-to-pipe");
        QVERIFY(QFile::link(fifo, toFifo));
        QVERIFY(clearForFile(toFifo));
        // Both questions are needed: exists() follows links and would also be false for a link
        // left dangling, while isSymLink() looks at the link itself.
        QVERIFY(!QFileInfo(toFifo).isSymLink() && !QFileInfo::exists(toFifo));
        struct stat st {};
        // lstat doesn't follow links, so this confirms that the pipe itself is still in place
        // after the link to it was removed.
        QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        QVERIFY(clearForFile(fifo));
        QVERIFY(::lstat(QFile::encodeName(fifo).constData(), &st) != 0);

        const QString regular = make("clear-regular", "kept");
        const QString toRegular = dir_.filePath("clear-link-to-regular");
        QVERIFY(QFile::link(regular, toRegular));
        QVERIFY(clearForFile(regular));
        QVERIFY(clearForFile(toRegular));
        QVERIFY(QFileInfo(toRegular).isSymLink());
        QCOMPARE(QFileInfo(regular).size(), 4);
        // A name that isn't taken already counts as clear.
        QVERIFY(clearForFile(dir_.filePath("clear-missing")));
        QVERIFY(QDir().mkpath(dir_.filePath("clear-folder")));
        // A folder is neither removed nor accepted: false tells the caller that no file can be put
        // under this name.
        QVERIFY(!clearForFile(dir_.filePath("clear-folder")));
        QVERIFY(QFileInfo(dir_.filePath("clear-folder")).isDir());
    }
};

QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"
