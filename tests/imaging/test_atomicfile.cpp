// Temporary files of writers side by side: the first write into a folder clears what a killed
// run left there, and never a file another writer of this process or another is just making.

#include "imaging/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <barrier>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using imaging::detail::AtomicFile;

namespace {

// What another program's clearing of folder would remove now: temporary files nobody holds.
int unlockedTemporaryFiles(const QByteArray& folder) {
    int found = 0;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent* e = ::readdir(dir)) {
        if (!QByteArray(e->d_name).endsWith(".part")) continue;
        const int fd = ::openat(dirFd, e->d_name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        // Still under its temporary name once the lock was had: not a file just committed.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::fstatat(dirFd, e->d_name, &named, 0) == 0 && held.st_ino == named.st_ino)
            ++found;
        ::close(fd);
    }
    ::closedir(dir);
    return found;
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writersStartingTogetherKeepTheirFiles() {
        // Each round: a fresh folder, so the first writer in it clears it while the others make
        // their own temporary files there.
        constexpr int kWriters = 8, kRounds = 1000;
        QTemporaryDir root;
        QVERIFY(root.isValid());
        std::atomic<int> lost{0};
        std::barrier start(kWriters);
        std::vector<std::thread> threads;
        for (int t = 0; t < kWriters; ++t) {
            threads.emplace_back([&, t] {
                for (int round = 0; round < kRounds; ++round) {
                    const QString folder = root.filePath(QString::number(round));
                    QDir().mkpath(folder);
                    start.arrive_and_wait();
                    AtomicFile file(folder + QStringLiteral("/out%1.png").arg(t));
                    QString error;
                    if (!file.create(&error) || !QFile::exists(folder + '/' + file.tempName()) ||
                        !file.commit(&error))
                        ++lost;
                }
            });
        }
        for (auto& th : threads)
            th.join();
        QCOMPARE(lost.load(), 0);
        for (int round = 0; round < kRounds; ++round)
            QCOMPARE(QDir(root.filePath(QString::number(round))).entryList(QDir::Files | QDir::Hidden).size(),
                     kWriters);
    }

    void anotherProgramNeverFindsAFileInWorkUnlocked() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QByteArray folder = QFile::encodeName(root.path());
        const int probe = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (probe < 0)
            QSKIP("this file system makes no unnamed files: a new file is seen before it is locked");
        ::close(probe);
        std::atomic<bool> done{false};
        std::atomic<int> unlocked{0};
        std::thread other([&] {
            while (!done)
                unlocked += unlockedTemporaryFiles(folder);
        });
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&, t] {
                for (int i = 0; i < 2000; ++i) {
                    AtomicFile file(root.filePath(QStringLiteral("out%1.png").arg(t)));
                    QString error;
                    if (file.create(&error)) file.commit(&error);
                }
            });
        }
        for (auto& th : writers)
            th.join();
        done = true;
        other.join();
        QCOMPARE(unlocked.load(), 0);
    }

    void temporaryNamesFitWhateverTheName_data() {
        QTest::addColumn<QString>("name");
        // Legal names of 244 to 255 bytes: their temporary names are cut by bytes, whole
        // characters only.
        QTest::newRow("80 CJK characters") << QString(80, QChar(0x5199)) + ".jpg";
        QTest::newRow("62 emoji") << QString::fromUcs4(std::u32string(62, U'\U0001F4F7').c_str()) + ".jpg";
        QTest::newRow("251 ASCII letters") << QString(251, 'a') + ".jpg";
        QTest::newRow("mixed widths") << QString("é") + QString(83, QChar(0x5199)) + ".png";
    }
    void temporaryNamesFitWhateverTheName() {
        QFETCH(QString, name);
        QVERIFY(QFile::encodeName(name).size() <= NAME_MAX);
        QTemporaryDir root;
        AtomicFile file(root.filePath(name));
        QString error;
        QVERIFY2(file.create(&error), qPrintable(error));
        const QByteArray temp = QFile::encodeName(file.tempName());
        QVERIFY(temp.size() <= NAME_MAX);
        QCOMPARE(QString::fromUtf8(temp).toUtf8(), temp); // no character cut in two
        QVERIFY(QFileInfo::exists(root.filePath(file.tempName())));
        QVERIFY2(file.commit(&error), qPrintable(error));
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    void aFolderSwappedForALinkGetsNothing() {
        // While the file is written, its folder is moved away and a link to elsewhere put in its
        // place: the writer's data stays in the folder it holds, and nothing takes the final name.
        QTemporaryDir root;
        const QString folder = root.filePath("out"), moved = root.filePath("moved"),
                      elsewhere = root.filePath("elsewhere");
        QVERIFY(QDir().mkdir(folder) && QDir().mkdir(elsewhere));
        AtomicFile file(folder + "/photo.jpg");
        QString error;
        QVERIFY(file.create(&error));
        QVERIFY(QFile::rename(folder, moved));
        QVERIFY(QFile::link(elsewhere, folder));
        QVERIFY2(file.replace("jpeg", &error), qPrintable(error));
        QVERIFY(!file.commit(&error));
        QVERIFY2(error.contains("replaced"), qPrintable(error));
        QVERIFY2(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 "nothing went through the link");
        QVERIFY2(QDir(moved).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 "the temporary file made in the folder is gone too");
    }

    void writesAndReadsThroughTheDescriptor() {
        // What the metadata step does with a streamed file: read it back, replace it whole.
        QTemporaryDir root;
        AtomicFile file(root.filePath("photo.tiff"));
        QString error;
        QVERIFY(file.create(&error));
        QVERIFY(file.write("0123456789", 10, &error));
        QCOMPARE(file.readAll(&error).value_or(QByteArray()), QByteArray("0123456789"));
        QVERIFY(file.replace("abc", &error));
        QCOMPARE(file.readAll(&error).value_or(QByteArray()), QByteArray("abc"));
        QVERIFY2(file.commit(&error), qPrintable(error));
        QFile out(root.filePath("photo.tiff"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll(), QByteArray("abc"));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "test_atomicfile.moc"
