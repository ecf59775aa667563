/*
 * Exercises the event pump, the message boxes and the showing of a file in the file manager,
 * partly from a second thread. The message and reveal hooks are shared by the whole program, so
 * tests put recorders in their place and cleanup() sets them back. Real boxes block their caller
 * until answered, so a timer started beforehand inspects the box from inside its own event loop
 * and then clicks a button. The text tests check that long messages are cut and broken within
 * fixed limits before they are shown.
 */
#include "platform/EventLoop.h"
#include "platform/MessageBox.h"
#include "platform/Reveal.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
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
    // Qt Test calls this after each test function and data row. The hooks capture locals of the
    // slot by reference, so one left in place would point at variables that are gone.
    void cleanup() {
        revealHooks() = defaultRevealHooks();
        setMessageBoxHook({});
    }

    void doEventsRunsPendingWorkOnTheGuiThread() {
        int ran = 0;
        // A queued call is only posted as an event, so the counter moves when something processes
        // events and not at this line.
        QMetaObject::invokeMethod(
            this, [&ran] { ++ran; }, Qt::QueuedConnection);
        DoEvents(10);
        QCOMPARE(ran, 1);
        QMetaObject::invokeMethod(
            this, [&ran] { ++ran; }, Qt::QueuedConnection);
        DoEvents(); // once, without waiting
        QCOMPARE(ran, 2);
    }

    // The target object is created inside the worker and so belongs to that thread. Its queued
    // call could run only if the worker processed events, which makes the zero count proof that
    // DoEvents did nothing there.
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
        // The wait is limited so that a worker caught in a loop fails the test. Once it returns
        // true the worker has ended and its counter can be read without a lock.
        QVERIFY(worker->wait(60000));
        delete worker;
        QCOMPARE(ranOnWorker, 0);
    }

    void messageBoxHookSeesEveryThread() {
        QStringList seen;
        // The hook is called from the GUI thread and from the worker, so the list is guarded.
        QMutex m;
        setMessageBoxHook([&](const QString& text) {
            QMutexLocker lock(&m);
            seen << text;
        });
        MsgBox("No Image selected.");
        QThread* worker = QThread::create([] { MsgBox("from the engine"); });
        // The worker starts after the first box has been recorded, which fixes the order of the
        // list. The GUI thread then sits in wait(), so the worker's call must finish without any
        // help from it.
        worker->start();
        QVERIFY(worker->wait(60000));
        delete worker;
        QCOMPARE(seen, QStringList({"No Image selected.", "from the engine"}));
        // The setter hands back the hook it replaces, which lets a caller restore it later.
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
        // Taller than the screen within the limits of what a box shows.
        QStringList shortLines;
        // Exactly as many lines as the limit allows, so nothing is cut and the box has to scroll
        // instead.
        for (int i = 1; i <= kAlertLineLimit; ++i)
            shortLines << QStringLiteral("Line %1.").arg(i);
        const QString tall = shortLines.join('\n');
        QTest::newRow("a 100-line message") << "" << tall << QStringList() << true;
        QTest::newRow("a 100-line notice with three buttons")
            << "Vantrell 2.0.0 is out" << tall << QStringList{"Don't Show Again", "More information", "OK"}
            << true;
        QTest::newRow("a headline of many lines over a 100-line text")
            << tall << tall << QStringList() << true;
        // The 80 lines hold about 3270 characters, so the character limit cuts them before the
        // line limit of 100 does. What is left fits without scrolling.
        QTest::newRow("an 80-line notice, cut")
            << "Vantrell 2.0.0 is out" << lines.join('\n')
            << QStringList{"Don't Show Again", "More information", "OK"} << false;
        // Broken for the box, where a word longer than it would scroll sideways.
        QTest::newRow("one line without blanks")
            << "" << QStringLiteral("/home/user/Pictures/") + QString(1000, 'x') << QStringList() << false;
        QTest::newRow("a notice of 4,000,000 characters without a blank")
            << "Vantrell 2.0.0 is out" << QString(4000000, 'a')
            << QStringList{"Don't Show Again", "More information", "OK"} << false;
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
        // The last button is the default. An empty list gives -1, so no listed button is named.
        spec.defaultButton = int(spec.buttons.size()) - 1;
        // A box given no buttons is expected to offer an OK of its own, and that is the one
        // pressed.
        const QString press = buttons.isEmpty() ? QStringLiteral("OK") : buttons.first();

        // Looked at once it is up, then answered by a click on its first button.
        QRect frame, available, pressedAt;
        bool scrolled = false;
        // Starts as true so that a box never looked at fails the check at the end.
        bool sideways = true;
        QStringList shown;
        QTimer poll;
        poll.setInterval(10);
        // Fires inside the box's own event loop, since the call that opens the box does not return
        // until it is answered. Early ticks find no visible box and simply wait for the next one.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            // Stopped before the click so that the box is examined once. The check after the
            // answer relies on this: a timer still running means no box was ever seen.
            poll.stop();
            frame = box->frameGeometry();
            available = box->screen()->availableGeometry();
            auto* area = box->findChild<QScrollArea*>();
            // A scroll bar has a maximum above 0 only when the content is larger than the visible
            // area.
            scrolled = area && area->verticalScrollBar()->maximum() > 0;
            sideways = area && area->horizontalScrollBar()->maximum() > 0;
            // Empty labels are skipped, and the rest are taken in child order. The comparison at
            // the end therefore needs the headline's label to come before the text's.
            for (const QLabel* l : box->findChildren<QLabel*>())
                if (!l->text().isEmpty()) shown << l->text();
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == press) {
                    // Measured before the click, because the click answers the box and takes it
                    // off the screen.
                    pressedAt = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
                    QTest::mouseClick(b, Qt::LeftButton);
                }
        });
        poll.start();
        // Text alone goes through MsgBox, and the comma expression supplies the 0 for it. Other
        // rows use showAlert, whose answer is 0 for the first button.
        const int answer = buttons.isEmpty() && headline.isEmpty() ? (MsgBox(text), 0) : showAlert(spec);
        QVERIFY(!poll.isActive());
        // The frame geometry includes the title bar and borders, so these have to fit on the
        // screen as well.
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        // However tall the text, the button that answers the box has to stay within reach.
        QVERIFY(available.contains(pressedAt));
        QCOMPARE(scrolled, scrolls);
        QVERIFY(!sideways);
        // What the box shows is the bounded text.
        QStringList wanted;
        // The headline has a limit of its own, while the text uses the default one.
        if (!headline.isEmpty()) wanted << boundedAlertText(headline, kAlertHeadlineLimit);
        if (!text.isEmpty()) wanted << boundedAlertText(text);
        QCOMPARE(shown, wanted);
        QCOMPARE(answer, 0);
    }

    void cutBetweenWords() {
        // A limit that ends inside a word: that word goes. (Seven characters a word, so the limit
        // falls inside one unless it is a multiple of seven.)
        const QString word = QStringLiteral("abcdef ");
        // The number of complete words that fit. The text is 50 words longer, so it is sure to be
        // cut. With a limit of 15, whole would be 2 and the result "abcdef abcdef", a line break
        // and the ellipsis: the started third word and the blank before it both go.
        const qsizetype whole = kAlertTextLimit / word.size();
        QVERIFY(kAlertTextLimit % word.size() != 0);
        QCOMPARE(boundedAlertText(word.repeated(whole + 50)),
                 word.repeated(whole - 1) + QStringLiteral("abcdef\n\u2026"));
        // A word that is the whole last line stays, cut.
        QVERIFY(
            boundedAlertText(QStringLiteral("A\n") + QString(2 * kAlertTextLimit, 'b')).startsWith("A\nbbb"));
    }

    void boundedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("unchanged");
        QTest::addColumn<QString>("begins");
        QStringList lines;
        for (int i = 1; i <= 20000; ++i)
            lines << QStringLiteral("Line %1 of a notice that goes on and on.").arg(i);
        const QString ten = lines.mid(0, 10).join('\n');
        // This character lies outside the 16-bit range and takes two QChars, so 3000 of them are
        // 6000 units. A cut or a break at an odd unit would split one.
        QString emoji;
        for (int i = 0; i < 3000; ++i)
            emoji += QStringLiteral("\U0001F4F7");
        QTest::newRow("a short message") << "No Image selected." << true << "No Image";
        QTest::newRow("a 10-line notice") << ten << true << "Line 1 of";
        QTest::newRow("an 80-line notice") << lines.mid(0, 80).join('\n') << false << "Line 1 of";
        QStringList numbers;
        for (int i = 1; i <= kAlertLineLimit; ++i)
            numbers << QString::number(i);
        // A line end closes the last line and does not start another, so this text still counts as
        // exactly the limit.
        QTest::newRow("a notice ending in a line end at the line limit") << numbers.join('\n') + '\n'
                                                                         << true << "1\n2\n";
        QTest::newRow("a line more than the limit") << numbers.join('\n') + "\n101" << false << "1\n2\n";
        QTest::newRow("20,000 short lines") << lines.join('\n') << false << "Line 1 of";
        QTest::newRow("100,000 characters without a blank") << QString(100000, 'a') << false << "aaaa";
        QTest::newRow("4,000,000 characters without a blank") << QString(4000000, 'a') << false << "aaaa";
        // Changed but not cut: 320 characters are within the limit, yet the long run gets
        // invisible breaks, so the result differs from the input.
        QTest::newRow("a long path") << QStringLiteral("/home/user/Pictures/") + QString(300, 'x') << false
                                     << "/home/user/Pictures/xx";
        QTest::newRow("pictures of a camera, two halves each")
            << emoji << false << QStringLiteral("\U0001F4F7");
    }

    void boundedText() {
        QFETCH(QString, text);
        QFETCH(bool, unchanged);
        const QString shown = boundedAlertText(text);
        if (unchanged) QCOMPARE(shown, text);
        QFETCH(QString, begins);
        QVERIFY(shown.startsWith(begins));
        // Within the limits, with an ellipsis of its own where the text was cut.
        const bool cut = shown.endsWith(QStringLiteral("\n\u2026"));
        // "a\nb" and "a\nb\n" both count as two lines.
        const qsizetype lines = text.count('\n') + (text.endsWith('\n') ? 0 : 1);
        // toUcs4 counts a surrogate pair as one character, so the limit is in characters and not
        // in UTF-16 units.
        QCOMPARE(cut, text.toUcs4().size() > kAlertTextLimit || lines > kAlertLineLimit);
        // The longest result allowed: two units for each character, one break for each full word
        // length, and two units for the line break and ellipsis.
        QVERIFY(shown.size() <= kAlertTextLimit * 2 + kAlertTextLimit / kAlertWordLength + 2);
        QVERIFY(shown.count('\n') <= kAlertLineLimit);
        // No run without a blank or break longer than the word length, nothing but breaks added,
        // and no character cut in two.
        qsizetype run = 0, longest = 0;
        QString without;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const QChar c = shown[i];
            if (c.isLowSurrogate()) QVERIFY(i > 0 && shown[i - 1].isHighSurrogate());
            if (c.isHighSurrogate()) QVERIFY(i + 1 < shown.size() && shown[i + 1].isLowSurrogate());
            // U+200B, the zero-width space, is the break that gets inserted. Unicode does not
            // class it as a space, so isSpace() misses it and it is tested by itself. A low
            // surrogate adds nothing, so a pair counts once.
            run = c.isSpace() || c == QChar(0x200B) ? 0 : run + (c.isLowSurrogate() ? 0 : 1);
            longest = std::max(longest, run);
            if (c != QChar(0x200B)) without += c;
        }
        QVERIFY2(longest <= kAlertWordLength, qPrintable(QString::number(longest)));
        // Takes off the line break and ellipsis. With the inserted breaks left out as well, the
        // remainder has to be an unaltered beginning of the source text.
        if (cut) without.chop(2);
        QVERIFY(text.startsWith(without));
    }

    void reveal_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("fileManagerWorks");
        QTest::addColumn<int>("showCalls");
        QTest::addColumn<int>("openCalls");
        // The folder is opened only as a second choice, after the file manager has reported
        // failure. A file that is gone, or no file at all, leads to no call whatever.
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
        // The blank and the # test the URL: pasted in unescaped, the # would begin a fragment and
        // cut the file name short.
        const QString path = dir_.filePath("shot #1 (copy).jpg");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QList<QUrl> shown;
        QUrl opened;
        int shows = 0, opens = 0;
        // Plays the file manager. Calling failed() at once stands for one that can't show the
        // file, and this has to lead to openFolder before revealInFileManager returns, since the
        // counts are read right after.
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
        // Stays a null reference for the "null" row, as neither branch below assigns it.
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
            // The encoded form keeps the parentheses and turns the blanks into %20 and the # into
            // %23.
            QVERIFY(shown.first().toString(QUrl::FullyEncoded).endsWith("shot%20%231%20(copy).jpg"));
        }
        if (opens) QCOMPARE(opened, QUrl::fromLocalFile(dir_.path()));
    }

    // Checks only that both default hooks are set and calls neither.
    void defaultHooksAreSet() {
        const RevealHooks hooks = defaultRevealHooks();
        QVERIFY(hooks.showItems && hooks.openFolder);
    }
};

QTEST_MAIN(TestServices)
#include "test_services.moc"
