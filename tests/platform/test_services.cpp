#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/Reveal.h"

#include <QThread>
#include <QtTest>

using namespace platform;

class TestServices : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private Q_SLOTS:
    void cleanup() {
        revealHooks() = defaultRevealHooks();
        setMessageBoxHook({});
    }

    void doEventsRunsPendingWorkOnTheGuiThread() {
        int ran = 0;
        QMetaObject::invokeMethod(
            this, [&ran] { ++ran; }, Qt::QueuedConnection);
        DoEvents(10);
        QCOMPARE(ran, 1);
        QMetaObject::invokeMethod(
            this, [&ran] { ++ran; }, Qt::QueuedConnection);
        DoEvents(); // once, without waiting
        QCOMPARE(ran, 2);
    }

    void doEventsIsANoOpOffTheGuiThread() {
        int ranOnWorker = 0;
        QThread* worker = QThread::create([&ranOnWorker] {
            QObject target;
            QMetaObject::invokeMethod(
                &target, [&ranOnWorker] { ++ranOnWorker; }, Qt::QueuedConnection);
            DoEvents(600000); // would hang the test if it ran a loop
            YieldToNextThread();
        });
        worker->start();
        QVERIFY(worker->wait(60000));
        delete worker;
        QCOMPARE(ranOnWorker, 0);
    }

    void messageBoxHookSeesEveryThread() {
        QStringList seen;
        QMutex m;
        setMessageBoxHook([&](const QString& text) {
            QMutexLocker lock(&m);
            seen << text;
        });
        MsgBox("No Image selected.");
        QThread* worker = QThread::create([] { MsgBox("from the engine"); });
        worker->start();
        QVERIFY(worker->wait(60000));
        delete worker;
        QCOMPARE(seen, QStringList({"No Image selected.", "from the engine"}));
        const MessageBoxHook previous = setMessageBoxHook({});
        QVERIFY(bool(previous));
    }

    void reveal_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("fileManagerWorks");
        QTest::addColumn<int>("showCalls");
        QTest::addColumn<int>("openCalls");
        QTest::newRow("file manager selects it") << "file" << true << 1 << 0;
        QTest::newRow("falls back to the folder") << "file" << false << 1 << 1;
        QTest::newRow("vanished file") << "missing" << true << 0 << 0;
        QTest::newRow("no file") << "null" << true << 0 << 0;
    }
    void reveal() {
        QFETCH(QString, what);
        QFETCH(bool, fileManagerWorks);
        QFETCH(int, showCalls);
        QFETCH(int, openCalls);
        const QString path = dir_.filePath("shot #1 (copy).jpg");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QList<QUrl> shown;
        QUrl opened;
        int shows = 0, opens = 0;
        revealHooks().showItems = [&](const QList<QUrl>& items, std::function<void()> failed) {
            ++shows;
            shown = items;
            if (!fileManagerWorks) failed();
        };
        revealHooks().openFolder = [&](const QUrl& folder) {
            ++opens;
            opened = folder;
            return true;
        };
        FileRef target;
        if (what == "file")
            target = FileRef(path);
        else if (what == "missing")
            target = FileRef(dir_.filePath("gone.jpg"));
        revealInFileManager(target);
        QCOMPARE(shows, showCalls);
        QCOMPARE(opens, openCalls);
        if (shows) {
            QCOMPARE(shown, QList<QUrl>{QUrl::fromLocalFile(path)});
            QVERIFY(shown.first().toString(QUrl::FullyEncoded).endsWith("shot%20%231%20(copy).jpg"));
        }
        if (opens) QCOMPARE(opened, QUrl::fromLocalFile(dir_.path()));
    }

    void defaultHooksAreSet() {
        const RevealHooks hooks = defaultRevealHooks();
        QVERIFY(hooks.showItems && hooks.openFolder);
    }
};

QTEST_MAIN(TestServices)
#include "test_services.moc"
