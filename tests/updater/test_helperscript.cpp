// The helper that replaces a folder install, run as the updater runs it: three paths in, one word
// out, and the old install untouched unless the new one stands in its place.
#include "UpdaterTestUtil.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace updatertest;

namespace {

// The temporary folder, when every folder up to it lets others in; else /tmp. The unprivileged
// user must reach the installs the test makes (TMPDIR may lie in a private folder).
QString folderOthersMayEnter() {
    const QString temp = QDir::tempPath();
    for (QFileInfo f(temp);; f = QFileInfo(f.absolutePath())) {
        if (!f.permissions().testFlag(QFile::ExeOther)) return QStringLiteral("/tmp");
        if (f.isRoot()) return temp;
    }
}

} // namespace

class TestHelperScript : public QObject {
    Q_OBJECT
    QTemporaryDir dir_{folderOthersMayEnter() + QStringLiteral("/vantrell-helperscript-XXXXXX")};
    QString old_, new_, trash_;
    // The shipped helper, copied where the unprivileged user may read it: the checkout may lie in
    // a folder only its owner can enter (as mktemp -d makes one).
    QString helper_;

    // The helper's answer; as a user without special rights when asked (root may write anywhere).
    QString run(const QStringList& args, bool unprivileged = false) {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        QStringList command{QStringLiteral("/bin/sh"), helper_};
        command += args;
        if (unprivileged && ::geteuid() == 0)
            command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} +
                      command;
        p.start(unprivileged && ::geteuid() == 0 ? QStringLiteral("setpriv") : command.takeFirst(), command);
        if (!p.waitForFinished(60000)) return QStringLiteral("(hung)");
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QStringList parentEntries() const {
        return QDir(QFileInfo(old_).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void chmodAll(const QString& root, QFile::Permissions perms) {
        QFile::setPermissions(root, perms);
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), perms);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        QVERIFY(QFile::setPermissions(dir_.path(), QFile::Permissions(0x7755))); // others may enter
        helper_ = dir_.path() + QStringLiteral("/bin/SparkPlugHelper.sh");
        const QByteArray shipped = readAll(shippedHelper());
        QVERIFY(!shipped.isEmpty());
        QVERIFY(writeFile(helper_, shipped, kExecutable));
    }

    void init() {
        const QString root =
            dir_.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentTestFunction());
        old_ = root + QStringLiteral("/apps/Vantrell Install");
        new_ = root + QStringLiteral("/tmp/Vantrell.app");
        trash_ = root + QStringLiteral("/Trash/files/Vantrell (1.2.3).app");
        QVERIFY(makeInstall(old_, "1.2.3"));
        QVERIFY(makeInstall(new_, "2.0.0"));
    }

    void cleanup() {
        // Read-only folders would stay behind for a user who is not root.
        chmodAll(dir_.path(), QFile::Permissions(0x7777));
    }

    void replacesAndTrashes() {
        QCOMPARE(run({old_, trash_, new_}), QStringLiteral("OK"));
        QCOMPARE(readAll(old_ + "/VERSION"), QByteArray("2.0.0"));
        QVERIFY(QFileInfo(old_ + "/vantrell").isExecutable());
        QCOMPARE(readAll(trash_ + "/VERSION"), QByteArray("1.2.3"));
        QCOMPARE(parentEntries(), QStringList{"Vantrell Install"});
        QCOMPARE(readAll(new_ + "/VERSION"), QByteArray("2.0.0")); // copied, not taken
    }

    void refusesBadArguments_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("two arguments") << "two";
        QTest::newRow("relative install") << "relative";
        QTest::newRow("install missing") << "missing";
        QTest::newRow("new install missing") << "no new";
        QTest::newRow("place in the Trash taken") << "taken";
    }

    void refusesBadArguments() {
        QFETCH(QString, which);
        QStringList args{old_, trash_, new_};
        if (which == QLatin1String("two")) args.removeLast();
        if (which == QLatin1String("relative")) args[0] = QStringLiteral("apps/Vantrell Install");
        if (which == QLatin1String("missing")) args[0] = old_ + QStringLiteral(" 2");
        if (which == QLatin1String("no new")) args[2] = new_ + QStringLiteral("2");
        if (which == QLatin1String("taken")) QVERIFY(writeFile(trash_, "someone else's"));
        QCOMPARE(run(args), QStringLiteral("ERROR"));
        QCOMPARE(readAll(old_ + "/VERSION"), QByteArray("1.2.3"));
        QCOMPARE(parentEntries(), QStringList{"Vantrell Install"});
    }

    void unauthorizedWhereTheUserMayNotWrite() {
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs setpriv to run the helper without root's rights");
        // The install and its folder belong to someone else and are read-only to the user.
        chmodAll(QFileInfo(old_).absolutePath(), QFile::Permissions(0x5555));
        chmodAll(QFileInfo(new_).absolutePath(), QFile::Permissions(0x5555));
        QCOMPARE(run({old_, trash_, new_}, true), QStringLiteral("UNAUTHORIZED"));
        chmodAll(QFileInfo(old_).absolutePath(), QFile::Permissions(0x7755));
        QCOMPARE(readAll(old_ + "/VERSION"), QByteArray("1.2.3"));
        QCOMPARE(parentEntries(), QStringList{"Vantrell Install"});
    }

    void failedCopyLeavesTheOldInstall() {
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            QSKIP("needs setpriv to run the helper without root's rights");
        // The user may replace the install, but one file of the new one cannot be read.
        chmodAll(QFileInfo(old_).absolutePath(), QFile::Permissions(0x7777));
        chmodAll(QFileInfo(new_).absolutePath(), QFile::Permissions(0x5555));
        QVERIFY(writeFile(new_ + QStringLiteral("/Resources/secret"), "x"));
        QFile::setPermissions(new_ + QStringLiteral("/Resources/secret"), QFile::Permissions());
        QFile::setPermissions(QFileInfo(trash_).absolutePath(), QFile::Permissions(0x7777));
        QCOMPARE(run({old_, trash_, new_}, true), QStringLiteral("ERROR"));
        QCOMPARE(readAll(old_ + "/VERSION"), QByteArray("1.2.3"));
        QVERIFY(QFileInfo(old_ + "/vantrell").isExecutable());
        QCOMPARE(parentEntries(), QStringList{"Vantrell Install"});
        QVERIFY(!QFileInfo::exists(trash_));
    }
};

QTEST_GUILESS_MAIN(TestHelperScript)
#include "test_helperscript.moc"
