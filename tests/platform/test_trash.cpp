/*
 * Moves files and folders to the trash inside throwaway home folders and checks what arrives
 * there, what is recorded about it and what a failure reports. init() builds a new home and a new
 * current folder for each run and points the environment at them, and cleanup() checks that the
 * current folder stayed empty. The paths depend on HOME and XDG_DATA_HOME, which belong to the
 * whole process, so a lookup remembered from an earlier run would give wrong results here.
 */
#include "platform/Folders.h"
#include "platform/Trash.h"

#include <QtTest>

using namespace platform;

// Every case runs in a fresh fake home with the current folder elsewhere, so a trash that falls
// back to "./files" would show up there.
class TestTrash : public QObject {
    Q_OBJECT
    QTemporaryDir root_;
    QString home_, cwd_, savedCwd_;

    // QVERIFY leaves only the function it stands in. When the file can't be opened the test is
    // marked as failed, but the calling slot still goes on.
    static void writeFile(const QString& path, const QByteArray& data = "pixels") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(root_.isValid());
        // Counts on across all slots and rows, giving home1 with cwd1, then home2 with cwd2, so no
        // run sees the trash of another.
        static int n = 0;
        home_ = root_.filePath(QString("home%1").arg(++n));
        cwd_ = root_.filePath(QString("cwd%1").arg(n));
        QVERIFY(QDir().mkpath(home_) && QDir().mkpath(cwd_));
        qputenv("HOME", home_.toLocal8Bit());
        // Clears what an earlier row or the user's session set, so that the default below the home
        // folder applies unless a slot chooses otherwise.
        qunsetenv("XDG_DATA_HOME");
        savedCwd_ = QDir::currentPath();
        QVERIFY(QDir::setCurrent(cwd_));
    }
    void cleanup() {
        // The old folder is restored before the check, because a failing check returns at once and
        // would leave the process in the test's folder.
        QDir::setCurrent(savedCwd_);
        QVERIFY2(QDir(cwd_).isEmpty(), "something was left in the current folder");
    }

    void movesIntoHomeTrash_data() {
        QTest::addColumn<bool>("dataFolderExists");
        QTest::addColumn<bool>("useXdgDataHome");
        QTest::newRow("no ~/.local/share") << false << false;
        QTest::newRow("~/.local/share exists") << true << false;
        QTest::newRow("XDG_DATA_HOME missing") << false << true;
        QTest::newRow("XDG_DATA_HOME exists") << true << true;
    }
    void movesIntoHomeTrash() {
        QFETCH(bool, dataFolderExists);
        QFETCH(bool, useXdgDataHome);
        const QString data = useXdgDataHome ? home_ + "/xdg-data" : home_ + "/.local/share";
        if (useXdgDataHome) qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        // In the other rows the data folder is missing, and moveToTrash has to create the whole
        // chain down to Trash/files.
        if (dataFolderExists) QVERIFY(QDir().mkpath(data));
        // Asked before anything has been trashed, so the path has to be worked out even when the
        // folder does not exist yet.
        QCOMPARE(SpecialFolder::Trash().posixPath(), data + "/Trash");

        const QString source = home_ + "/photo 1.jpg";
        writeFile(source, "jpeg bytes");
        QString reason;
        FileRef inTrash;
        QVERIFY2(moveToTrash(FileRef(source), &reason, &inTrash), qPrintable(reason));
        QVERIFY(reason.isEmpty());
        QVERIFY(!QFileInfo::exists(source));
        QCOMPARE(inTrash.posixPath(), data + "/Trash/files/photo 1.jpg");
        QFile moved(inTrash.posixPath());
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), QByteArray("jpeg bytes"));

        // The desktop trash layout keeps a record for each entry in info, under the entry's name
        // in files plus .trashinfo. A file manager needs it to put the file back.
        QFile info(data + "/Trash/info/photo 1.jpg.trashinfo");
        QVERIFY(info.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(info.readAll());
        QVERIFY2(text.startsWith("[Trash Info]"), qPrintable(text));
        QVERIFY2(text.contains("Path="), qPrintable(text));
        QVERIFY2(text.contains("DeletionDate="), qPrintable(text));
    }

    void sameNameTwiceKeepsBoth() {
        const QString source = home_ + "/a.png";
        FileRef first, second;
        writeFile(source, "one");
        // The reason is optional, so a null pointer has to be accepted for it.
        QVERIFY(moveToTrash(FileRef(source), nullptr, &first));
        writeFile(source, "two");
        QVERIFY(moveToTrash(FileRef(source), nullptr, &second));
        // Both files come from the same path, so the second needs another name in the trash or it
        // would replace the first.
        QVERIFY(first != second);
        QVERIFY(first.exists() && second.exists());
    }

    void folderGoesToo() {
        const QString folder = home_ + "/batch";
        QVERIFY(QDir().mkpath(folder + "/inner"));
        FileRef inTrash;
        QVERIFY(moveToTrash(FileRef(folder), nullptr, &inTrash));
        QVERIFY(!QFileInfo::exists(folder));
        // The subfolder shows that the content moves along with the folder.
        QVERIFY(QFileInfo(inTrash.posixPath() + "/inner").isDir());
    }

    void failuresAreReported_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("null reference") << "null";
        QTest::newRow("trash cannot be created") << "blocked";
    }
    void failuresAreReported() {
        QFETCH(QString, what);
        // Left null for the "null" row, which neither branch below touches.
        FileRef target;
        const QString source = home_ + "/keep.jpg";
        if (what == "missing") {
            target = FileRef(home_ + "/gone.jpg");
        } else if (what == "blocked") {
            // A data folder below a plain file can never be made, not even by root.
            writeFile(home_ + "/plain");
            // Overrides what init() cleared, for this row alone, as the next init() clears it
            // again.
            qputenv("XDG_DATA_HOME", (home_ + "/plain/share").toLocal8Bit());
            writeFile(source);
            target = FileRef(source);
        }
        QString reason;
        // Starts out with a real path, so the null check below proves that a failure resets it and
        // does not merely leave it alone.
        FileRef inTrash(home_);
        QVERIFY(!moveToTrash(target, &reason, &inTrash));
        QVERIFY(!reason.isEmpty());
        QVERIFY(inTrash.isNull());
        if (what == "blocked") QVERIFY2(QFileInfo::exists(source), "the source must stay where it was");
    }
};

QTEST_GUILESS_MAIN(TestTrash)
#include "test_trash.moc"
