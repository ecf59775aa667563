#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/Reveal.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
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

    void boxesFitTheScreen_data() {
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("scrolls");
        QStringList lines;
        for (int i = 1; i <= 80; ++i)
            lines << QStringLiteral("Line %1 of a notice that goes on and on.").arg(i);
        QTest::newRow("a short message") << ""
                                         << "No Image selected." << QStringList() << false;
        QTest::newRow("an 80-line message") << "" << lines.join('\n') << QStringList() << true;
        QTest::newRow("an 80-line notice with three buttons")
            << "Vantrell 2.0.0 is out" << lines.join('\n')
            << QStringList{"Don't Show Again", "More information", "OK"} << true;
        QTest::newRow("an 80-line headline") << lines.join('\n') << "" << QStringList() << true;
        QTest::newRow("one line without blanks")
            << "" << QStringLiteral("/home/user/Pictures/") + QString(3000, 'x') << QStringList() << false;
    }

    void boxesFitTheScreen() {
        QFETCH(QString, headline);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        QFETCH(bool, scrolls);
        AlertSpec spec;
        spec.headline = headline;
        spec.text = text;
        for (const QString& b : buttons)
            spec.buttons.append({b, b == QLatin1String("OK") ? AlertButton::Accept : AlertButton::Action});
        spec.defaultButton = int(spec.buttons.size()) - 1;
        const QString press = buttons.isEmpty() ? QStringLiteral("OK") : buttons.first();

        // Looked at once it is up, then answered by a click on its first button.
        QRect frame, available, pressedAt;
        bool scrolled = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            poll.stop();
            frame = box->frameGeometry();
            available = box->screen()->availableGeometry();
            auto* area = box->findChild<QScrollArea*>();
            scrolled = area && area->verticalScrollBar()->maximum() > 0;
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == press) {
                    pressedAt = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
                    QTest::mouseClick(b, Qt::LeftButton);
                }
        });
        poll.start();
        const int answer = buttons.isEmpty() && headline.isEmpty() ? (MsgBox(text), 0) : showAlert(spec);
        QVERIFY(!poll.isActive());
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        QVERIFY(available.contains(pressedAt));
        QCOMPARE(scrolled, scrolls);
        QCOMPARE(answer, 0);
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
