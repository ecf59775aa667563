// The offer and what follows it, against an archive served from 127.0.0.1: the offer dialog and
// its release notes, the download (with a redirect, with a cancel), the checksum, unpacking,
// the install in place with the old install in the Trash, and the relaunch.
#include "LocalHttpServer.h"
#include "TestWaits.h"
#include "UpdaterTestUtil.h"
#include "app/AppTestUtil.h"
#include "platform/Folders.h"
#include "updater/CheckUpdate.h"
#include "updater/ReleaseNotes.h"
#include "updater/SparkPlug.h"
#include "updater/SparkPlugDialog.h"
#include "updater/SparkPlugProgress.h"
#include "updater/UpdateArchive.h"

#include <QImage>
#include <QLabel>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <optional>

using namespace updatertest;

// Each test builds a check result with found() or offerArchive(), shows it in the offer dialog
// and, with install(), follows the download in the progress window up to mode 3, where the install
// waits for its button. Archives and notes come from server_, which lives as long as the class, so
// its list of requests grows from test to test. rec_ gathers log lines, message boxes, opened
// addresses and relaunches, and is new for each test. init() rebuilds the install in bundle_ and
// empties the Trash, so a test may replace or damage both.
class TestUpdate : public QObject {
    Q_OBJECT
    LocalHttpServer server_;
    // Holds the install under test and served.zip, the archive that offerArchive() writes and some
    // tests read back. The folder goes away with the test object.
    QTemporaryDir dir_;
    // Made in init() and dropped in cleanup(), so a check such as boxes.isEmpty() speaks of the
    // running test or data row alone.
    std::unique_ptr<Recorder> rec_;
    // The folder install that the updater takes for its own: initTestCase() points the
    // environment's executable into it, and the tests read its VERSION to tell whether it was
    // replaced.
    QString bundle_;

    // Where a trashed item itself lies. The Trash keeps items under files/ and a record of each
    // one under info/, so a test of the Trash looks at both places.
    QString trash(const QString& name) const {
        return platform::SpecialFolder::Trash().posixPath() + QStringLiteral("/files/") + name;
    }
    // The record that belongs to trash(name): the same name with .trashinfo added, so "Vantrell
    // (1.2.3).app" has "Vantrell (1.2.3).app.trashinfo".
    QString trashInfo(const QString& name) const {
        return platform::SpecialFolder::Trash().posixPath() + QStringLiteral("/info/") + name +
               QStringLiteral(".trashinfo");
    }

    // A check that found version 2.0.0 of "Vantrell" with these values.
    std::shared_ptr<SparkPlug> found(const updater::Info& values) {
        // Skipping is switched off here, so a test that wants the third button must set
        // AllowVersionSkip itself, as offer() does.
        auto sp = SparkPlug::create();
        sp->AllowVersionSkip = false;
        sp->ApplicationInfo = {{"Name", "Vantrell"},
                               {"NewestVersion", "2.0.0"},
                               {"CurrentVersion", "1.2.3"},
                               {"WebpageURL", "https://www.dravelle.com/vantrell"}};
        // The given values go in last, so they replace the defaults of the same name:
        // found({{"NewestVersion", "2.1.0"}}) offers 2.1.0 and keeps the other three values.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            sp->ApplicationInfo.insert(it.key(), it.value());
        return sp;
    }
    // Serves the archive at /files/update.zip and offers it with its checksum.
    std::shared_ptr<SparkPlug> offerArchive(const QList<ZipEntry>& entries,
                                            const QString& signature = QStringLiteral("md5")) {
        // One file name serves every call, so the archive of an earlier offer is gone afterwards.
        // Tests that serve the same bytes at another address read this file again and can keep the
        // checksum of the offer.
        const QString zip = dir_.path() + QStringLiteral("/served.zip");
        QFile::remove(zip);
        if (!writeZip(zip, entries)) return {};
        server_.set(QStringLiteral("/files/update.zip"), readAll(zip));
        // The word "md5" stands for the real checksum of the file just written. Any other text
        // goes into the offer as it is, the empty one included, which is how the tests of a wrong
        // and of an empty signature are made. An archive that could not be written gives a null
        // pointer instead of an offer.
        return found({{"DownloadURL", server_.url(QStringLiteral("/files/update.zip")).toString()},
                      {"Signature", signature == QLatin1String("md5") ? updater::fileMD5(zip) : signature}});
    }
    // Presses Install Update on the offer and waits for the download and unpacking to end.
    SparkPlugProgress* install(const std::shared_ptr<SparkPlug>& sp) {
        // Goes through the dialog's real button, so the dialog's own hand-over to the progress
        // window is tested too. The call returns right after the click, while the download may
        // still be running. The result can be null when the attempt has already ended by then, so
        // refused() checks it before use.
        SparkPlugDialog::instance()->ShowFromObject(sp);
        QTest::mouseClick(SparkPlugDialog::existing()->pbInstallUpdate(), Qt::LeftButton);
        return SparkPlugProgress::existing();
    }
    void waitUntilReady(SparkPlugProgress* w) {
        // Mode 1 is the running download and mode 3 the unpacked update waiting for Install and
        // Relaunch. An attempt that fails closes its window, so this is for downloads that are
        // expected to succeed.
        QTRY_VERIFY_WITH_TIMEOUT(w->DisplayMode() == 3, testwaits::kWorkMs);
    }

private Q_SLOTS:
    void initTestCase() {
        // The test server speaks plain http on the loopback address, while the updater turns down
        // an address that is not https. Without this switch the downloads from server_ would end
        // as the "download not over https" row does.
        updater::setAllowPlainLoopback(true);
        bundle_ = dir_.path() + QStringLiteral("/opt/Vantrell Install");
        updater::Environment& env = updater::environment();
        // The updater works out the folder to replace from the running program's path. This path
        // makes it the test's own install instead of the folder the test program was built in.
        env.executableFile = bundle_ + QStringLiteral("/vantrell");
        // The version set here, 1.2.3, is the one the offers give as current and the one in the
        // name under which the old install goes to the Trash.
        env.majorVersion = 1;
        env.minorVersion = 2;
        env.bugVersion = 3;
    }

    void init() {
        // The recorder comes first, so it is in place before a window of the test can log. The
        // install is built anew because an earlier test may have made it 2.0.0 or changed its
        // helper, and the Trash is emptied so that the name "Vantrell (1.2.3).app" is free again.
        rec_ = std::make_unique<Recorder>();
        QDir(bundle_).removeRecursively();
        QVERIFY(makeInstall(bundle_, "1.2.3"));
        QDir(platform::SpecialFolder::Trash().posixPath()).removeRecursively();
        GlobalProperties::isConverting = false;
    }

    // Runs after a failed test too, where windows may still be open, and deleting a null pointer
    // does nothing when they are not. The windows go before the recorder, so anything they report
    // while being destroyed still finds it. isConverting is cleared because a main window refuses
    // to close while it is set.
    void cleanup() {
        delete SparkPlugDialog::existing();
        delete SparkPlugProgress::existing();
        delete MainWindow::existing();
        rec_.reset();
        GlobalProperties::isConverting = false;
    }

    // The helper script is what makes the difference: the same install counts as replaceable with
    // it and not without it. init() puts the script back for the next test.
    void inPlaceOnlyForAFolderInstall() {
        QVERIFY(updater::canInstallInPlace());
        QFile::remove(bundle_ + QStringLiteral("/Resources/SparkPlugHelper.sh"));
        QVERIFY(!updater::canInstallInPlace());
    }

    // The three flags decide the buttons and their captions, press says how the user answers. With
    // installing allowed the pair is Install Update and Remind Me Later; with an install required
    // but not allowed it is More information and Quit.
    void offer_data() {
        QTest::addColumn<bool>("allowInstall");
        QTest::addColumn<bool>("requireInstall");
        QTest::addColumn<bool>("allowSkip");
        QTest::addColumn<QString>("press"); // first, second, skip, return, escape
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("outcome"); // the signal raised; empty: none
        QTest::addColumn<bool>("closed");
        QTest::newRow("defaults, install") << true << false << false << "first"
                                           << "Install Update"
                                           << "Remind Me Later"
                                           << "InstallUpdateButtonClicked" << true;
        QTest::newRow("defaults, remind") << true << false << false << "second"
                                          << "Install Update"
                                          << "Remind Me Later"
                                          << "RemindMeLaterButtonClicked" << true;
        QTest::newRow("Return presses the first") << true << false << false << "return"
                                                  << "Install Update"
                                                  << "Remind Me Later"
                                                  << "InstallUpdateButtonClicked" << true;
        // Escape is no answer: no signal is raised and the offer stays open, unlike a close by the
        // window manager, which counts as Remind Me Later.
        QTest::newRow("Escape presses nothing") << true << false << false << "escape"
                                                << "Install Update"
                                                << "Remind Me Later"
                                                << "" << false;
        QTest::newRow("more information") << false << true << false << "first"
                                          << "More information"
                                          << "Quit"
                                          << "MoreInformationButtonClicked" << true;
        QTest::newRow("quit") << false << true << false << "second"
                              << "More information"
                              << "Quit"
                              << "QuitButtonClicked" << true;
        QTest::newRow("skip") << true << false << true << "skip"
                              << "Install Update"
                              << "Remind Me Later"
                              << "SkipVersionButtonClicked" << true;
    }

    // Shows one offer, checks its texts and buttons, answers it once and then checks every effect
    // an answer can have: the signal, the window, the progress window, the opened address and the
    // quit.
    void offer() {
        QFETCH(bool, allowInstall);
        QFETCH(bool, requireInstall);
        QFETCH(bool, allowSkip);
        QFETCH(QString, press);
        QFETCH(QString, outcome);
        QFETCH(bool, closed);
        // The last value, 0, holds the reply back before the first byte of the body. The download
        // can't end while the test looks, so the progress window is still there in mode 1 after
        // Install Update.
        server_.set(QStringLiteral("/files/update.zip"), LocalHttpServer::Response{200, "x", {}, 0});
        auto sp = found({{"DownloadURL", server_.url(QStringLiteral("/files/update.zip")).toString()}});
        sp->AllowUpdateInstall = allowInstall;
        sp->RequireUpdateInstall = requireInstall;
        sp->AllowVersionSkip = allowSkip;
        QStringList raised;
        for (const char* s :
             {"InstallUpdateButtonClicked", "RemindMeLaterButtonClicked", "MoreInformationButtonClicked",
              "QuitButtonClicked", "SkipVersionButtonClicked"}) {
            // The signals are looked up by name at run time so that one slot can listen to all
            // five. indexOfSignal() wants the normalized signature and gives -1 for a name that
            // does not exist, which the check catches before method(i) is used.
            const int i = sp->metaObject()->indexOfSignal(
                QMetaObject::normalizedSignature((QByteArray(s) + "(QString)").constData()).constData());
            QVERIFY(i >= 0);
            // Connecting through QMetaMethod allows a slot with fewer parameters than the signal,
            // so recordSignal() can do without the QString. The index i is also what
            // senderSignalIndex() reports in the slot, which is why it serves as the key of
            // signalNames_.
            connect(sp.get(), sp->metaObject()->method(i), this,
                    metaObject()->method(metaObject()->indexOfSlot("recordSignal()")));
            signalNames_.insert(i, QString::fromLatin1(s));
        }
        // The list is a member and still holds the signal of the previous data row.
        lastSignals_.clear();
        QList<int> quits;
        // Quit would end the test program, so the hook writes down the exit code instead. The
        // previous hook is kept and put back after the press, because the other tests read their
        // exit codes through apptest::quitCodes().
        const auto previousQuit = AppHooks::setQuitHook([&](int code) { quits << code; });

        SparkPlugDialog* d = SparkPlugDialog::instance();
        d->ShowFromObject(sp);
        QCOMPARE(d->windowTitle(), QStringLiteral("Software Update"));
        QCOMPARE(d->lblSubtitle()->text(), QStringLiteral("A new version of Vantrell is available!"));
        QCOMPARE(d->lblDescription()->text(),
                 QStringLiteral("Vantrell 2.0.0 is now available--you have version 1.2.3. "
                                "Would you like to download it now?"));
        QTEST(d->pbInstallUpdate()->text(), "first");
        QTEST(d->pbRemindMeLater()->text(), "second");
        QCOMPARE(d->pbSkipThisVersion()->isVisible(), allowSkip);
        QVERIFY(d->pbInstallUpdate()->isDefault());
        // d dangles once the dialog has deleted itself. The guarded pointer turns null at that
        // moment and so can be asked later whether the window is really gone.
        QPointer<SparkPlugDialog> guard(d);

        if (press == QLatin1String("first"))
            QTest::mouseClick(d->pbInstallUpdate(), Qt::LeftButton);
        else if (press == QLatin1String("second"))
            QTest::mouseClick(d->pbRemindMeLater(), Qt::LeftButton);
        else if (press == QLatin1String("skip"))
            QTest::mouseClick(d->pbSkipThisVersion(), Qt::LeftButton);
        else if (press == QLatin1String("return"))
            QTest::keyClick(d, Qt::Key_Return);
        else
            QTest::keyClick(d, Qt::Key_Escape);
        AppHooks::setQuitHook(previousQuit);

        QCOMPARE(lastSignals_, outcome.isEmpty() ? QStringList() : QStringList{outcome});
        // A closed dialog gives up its place as the current one at once, but the object itself is
        // deleted only when events run again. Hence the direct comparison here and the wait on the
        // guard in the next step.
        QCOMPARE(SparkPlugDialog::existing() == nullptr, closed);
        if (closed) QTRY_VERIFY_WITH_TIMEOUT(!guard, testwaits::kWorkMs);
        // The progress window appears for Install Update alone. The other answers must not start a
        // download.
        QCOMPARE(SparkPlugProgress::existing() != nullptr,
                 outcome == QLatin1String("InstallUpdateButtonClicked"));
        if (SparkPlugProgress::existing()) QCOMPARE(SparkPlugProgress::existing()->DisplayMode(), 1);
        QCOMPARE(rec_->openedUrls, outcome == QLatin1String("MoreInformationButtonClicked")
                                       ? QStringList{"https://www.dravelle.com/vantrell"}
                                       : QStringList());
        QCOMPARE(quits, outcome == QLatin1String("QuitButtonClicked") ? QList<int>{0} : QList<int>());
        // The next offer is a window built anew.
        if (closed) QVERIFY(!SparkPlugDialog::instance()->initialReleasenotesLoaded());
    }

    // The window grows from 586 by 369 to 786 by 469. The notes take up the gain in both
    // directions, the install button keeps its 20 pixels to the right edge (639 + 127 = 766) and
    // to the bottom (429 + 20 = 449), the skip button moves down only, and the icon stays where it
    // was.
    void offerResizes() {
        SparkPlugDialog* d = SparkPlugDialog::instance();
        d->ShowFromObject(found({}));
        QCOMPARE(d->minimumSize(), QSize(586, 369));
        d->resize(786, 469);
        QCOMPARE(d->hvReleasenotes()->geometry(), QRect(109, 102, 656, 310));
        QCOMPARE(d->pbInstallUpdate()->geometry(), QRect(639, 429, 127, 20));
        QCOMPARE(d->pbSkipThisVersion()->geometry().topLeft(), QPoint(108, 429));
        QCOMPARE(d->cvApplicationIcon()->geometry(), QRect(21, 20, 64, 64));
        QCOMPARE(d->lblSubtitle()->width(), 657);
    }

    void releaseNotes() {
        // The page asks for a style sheet, a picture from the server and a picture from the local
        // disk. The text must be laid out as HTML without any of the three being fetched from the
        // server.
        server_.set(QStringLiteral("/notes"),
                    "<html><head><link rel=\"stylesheet\" href=\"/style.css\"></head><body>"
                    "<h1>What is new</h1><p><b>Faster</b> batches.<img src=\"/pixel.png\">"
                    "<img src=\"file:///etc/hostname\"></p>"
                    "<a href=\"https://www.dravelle.com/changes\">all</a></body></html>");
        auto sp = found({{"ReleasenotesURL", server_.url(QStringLiteral("/notes")).toString()}});
        SparkPlugDialog* d = SparkPlugDialog::instance();
        // The spy is made before the notes are requested, so the signal can't come before anybody
        // counts it.
        QSignalSpy done(d, &SparkPlugDialog::releaseNotesDone);
        // Before the notes are in, a link is not handed on.
        d->ShowFromObject(sp);
        QVERIFY(!d->initialReleasenotesLoaded());
        // Emitting the browser's signal stands for a click on a link, without having to find the
        // link's place on the screen.
        Q_EMIT d->hvReleasenotes()->anchorClicked(QUrl(QStringLiteral("https://www.dravelle.com/early")));
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, testwaits::kWorkMs);
        QVERIFY(rec_->openedUrls.isEmpty());
        QVERIFY(d->initialReleasenotesLoaded());
        QVERIFY(d->hvReleasenotes()->toPlainText().contains(QStringLiteral("Faster batches.")));
        QVERIFY(!d->hvReleasenotes()->toPlainText().contains(QStringLiteral("<b>")));
        // Something that must not happen can't be waited for, so the test gives late requests a
        // tenth of a second and then looks through all requests the server has seen.
        QTest::qWait(100); // for requests of the style sheet or picture, which must not come
        QCOMPARE(server_.requests().filter(QStringLiteral(".png")).size() +
                     server_.requests().filter(".css").size(),
                 0);

        // The https link is handed on as it is, and "/more" is first resolved against the address
        // of the notes. The file and javascript links and the jump within the page open nothing,
        // so five clicks leave two opened addresses.
        const QUrl links[] = {QUrl("https://www.dravelle.com/changes"), QUrl("/more"),
                              QUrl("file:///etc/passwd"), QUrl("javascript:alert(1)"), QUrl("#top")};
        for (const QUrl& u : links)
            Q_EMIT d->hvReleasenotes()->anchorClicked(u);
        QCOMPARE(rec_->openedUrls, QStringList({"https://www.dravelle.com/changes",
                                                server_.url(QStringLiteral("/more")).toString()}));

        // A second offer into the open window binds it to the newer check.
        auto newer = found({{"NewestVersion", "2.1.0"}});
        // The dialog is the same object as before, but its texts and CalledFrom now belong to the
        // newer check, so a button pressed from here on answers that one.
        d->ShowFromObject(newer);
        QCOMPARE(SparkPlugDialog::existing(), d);
        QCOMPARE(d->CalledFrom, newer);
        QVERIFY(d->lblDescription()->text().startsWith(QStringLiteral("Vantrell 2.1.0 ")));
    }

    // Each row gives a page, the number of tables the viewer may end up with and a piece of text
    // that must survive. A count of 0 for a page made of tables shows that it was turned into
    // plain text.
    void boundedReleaseNotes_data() {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("tables"); // tables the viewer shows
        QTest::addColumn<QString>("shows");
        QByteArray nested;
        // The tags are left open on purpose: the HTML parser nests them all the same, and "deep"
        // sits in the innermost cell.
        for (int i = 0; i < 22; ++i)
            nested += "<table><tr><td>";
        nested += "deep";
        QByteArray lists;
        for (int i = 0; i < 4000; ++i)
            lists += "<ul><li>";
        lists += "deep";
        QByteArray cells = "<table>";
        // 3000 rows of two cells make 6000 cells. The text looked for, "1.0.2999", stands in the
        // last row, so the row also proves that the text was kept to its end.
        for (int i = 0; i < 3000; ++i)
            cells += "<tr><td>1.0." + QByteArray::number(i) + "</td><td>fixed</td></tr>";
        cells += "</table>";
        QByteArray paragraphs;
        // The shift binds tighter than the comparison, so the loop runs until the page has at
        // least 8 MiB, that is 8388608 bytes.
        while (paragraphs.size() < 8 << 20)
            paragraphs += "<p>Faster <b>batches</b> and fewer clicks.</p>";
        // The page as it stands, tables inside a table included.
        QTest::newRow("an ordinary page")
            << QByteArray("<h3>Vantrell 2.0.0</h3><table><tr><td><table><tr><td>Faster</td></tr></table>"
                          "</td><td>batches</td></tr></table>")
            << 2 << "Faster";
        // Shown as their text, without the markup that costs the viewer minutes.
        QTest::newRow("22 nested tables") << nested << 0 << "deep";
        QTest::newRow("4000 nested lists") << lists << 0 << "deep";
        QTest::newRow("a table of 6000 cells") << cells << 0 << "1.0.2999";
        // Cut where the limit is, with break opportunities in the endless word.
        QTest::newRow("a mebibyte without blanks") << QByteArray(1 << 20, 'a') << 0 << "aaaa";
        QTest::newRow("8 MiB of paragraphs") << paragraphs << 0 << "Faster batches";
    }

    // Loads the page as the user would and then measures the document the viewer holds, not the
    // HTML: its tables, its length and its longest unbroken word. These decide how long the layout
    // takes.
    void boundedReleaseNotes() {
        QFETCH(QByteArray, page);
        server_.set(QStringLiteral("/notes"), page);
        auto sp = found({{"ReleasenotesURL", server_.url(QStringLiteral("/notes")).toString()}});
        SparkPlugDialog* d = SparkPlugDialog::instance();
        QSignalSpy done(d, &SparkPlugDialog::releaseNotesDone);
        d->ShowFromObject(sp);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, testwaits::kWorkMs);
        QVERIFY(d->initialReleasenotesLoaded());
        const QTextDocument* doc = d->hvReleasenotes()->document();
        int shownTables = 0;
        // childFrames() gives only the direct children, so the walk calls itself for each of them.
        // It needs a std::function because a lambda has no name to call itself by. For a table
        // inside a table's cell it finds the outer one first and the inner one among its children,
        // which makes 2.
        const std::function<void(const QTextFrame*)> count = [&](const QTextFrame* f) {
            for (const QTextFrame* child : f->childFrames()) {
                if (qobject_cast<const QTextTable*>(child)) ++shownTables;
                count(child);
            }
        };
        count(doc->rootFrame());
        QFETCH(int, tables);
        QCOMPARE(shownTables, tables);
        const QString text = doc->toPlainText();
        QFETCH(QString, shows);
        QVERIFY(text.contains(shows));
        // The text may be longer than the limit by the breaks put into long words, at most one for
        // each full word length. With a limit of 1000 and a word length of 100 that would allow
        // 1000 + 10 characters.
        QVERIFY(text.size() <=
                updater::kReleaseNotesLimit + updater::kReleaseNotesLimit / updater::kNotesWordLength);
        // Counts the longest stretch without a blank or a zero-width space, the places where a
        // line may break. The break itself sets the count to 0, so "ab", a zero-width space and
        // "cde" give 3. A longer stretch than kNotesWordLength would mean that a break was left
        // out.
        qsizetype run = 0, longest = 0;
        for (const QChar c : text) {
            run = c.isSpace() || c == QChar(0x200B) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        QVERIFY2(longest <= updater::kNotesWordLength, qPrintable(QString::number(longest)));
    }

    // The whole way of a successful update: download over a redirect, check, unpack, wait for the
    // button, install, quit and relaunch. Each stage is checked before the next one is started.
    void downloadAndInstall() {
        auto sp = offerArchive(updateEntries("2.0.0"));
        // Named after nothing the address says: the address's last part would be "update.zip?v=2".
        server_.redirect(QStringLiteral("/get"), QStringLiteral("/files/update.zip?v=2"));
        server_.set(QStringLiteral("/files/update.zip?v=2"),
                    readAll(dir_.path() + QStringLiteral("/served.zip")));
        sp->ApplicationInfo.insert(QStringLiteral("DownloadURL"),
                                   server_.url(QStringLiteral("/get")).toString());
        // The relaunch has to pass through a main window's close, so one must be open. Its exit
        // code and its visibility are checked at the end.
        MainWindow* main = apptest::freshWindow();
        QVERIFY(main);

        SparkPlugProgress* w = install(sp);
        QVERIFY(w);
        QCOMPARE(w->lblSubtitle()->text(), QStringLiteral("Downloading update..."));
        QCOMPARE(w->windowTitle(), QStringLiteral(" vantrell"));
        waitUntilReady(w);
        // The server also remembers the requests of earlier tests, so only the last two are
        // compared: the address in the offer and the one it redirects to.
        QCOMPARE(server_.requests().mid(server_.requests().size() - 2),
                 QStringList({"/get", "/files/update.zip?v=2"}));
        QCOMPARE(w->lblSubtitle()->text(), QStringLiteral("Ready to Install"));
        QVERIFY(w->lblStatus()->isHidden());
        QCOMPARE(w->pbCancel()->text(), QStringLiteral("Install and Relaunch"));
        QCOMPARE(w->pbCancel()->geometry(), QRect(214, 67, 150, 20));
        QVERIFY(w->pbCancel()->isDefault());
        QCOMPARE(w->pbProgress()->maximum(), 1);
        // A private folder for this attempt, inside the program's own Temporary folder.
        const QString attempt = w->TemporaryDirectory();
        QCOMPARE(QFileInfo(attempt).absolutePath(), platform::SpecialFolder::Temporary().posixPath());
        // Qt keeps the rights of group and others in the last two hexadecimal digits, so the mask
        // 0x0077 picks out just those. For a folder with mode 0700 nothing is left, which is the
        // empty value compared with.
        QCOMPARE(QFileInfo(attempt).permissions() & 0x0077, QFile::Permissions());
        // Once unpacked, the archive is of no more use: the file is deleted and the window no
        // longer names it. The unpacked bundle must still be there, since the install has yet to
        // copy it.
        QVERIFY(w->ZipFile().isEmpty());
        QVERIFY(!QFileInfo::exists(attempt + QStringLiteral("/update.zip")));
        QCOMPARE(readAll(w->extractFolder() + QStringLiteral("/Vantrell.app/VERSION")), QByteArray("2.0.0"));
        QVERIFY(rec_->relaunches.isEmpty());

        // The button is the default one, so Return presses it. Up to this point nothing has been
        // installed or relaunched.
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        // The boxes are checked before the log, with the log as the message, so a failed install
        // shows its reason instead of a mere difference between two lists.
        QVERIFY2(rec_->boxes.isEmpty(), qPrintable(rec_->lines().join(QLatin1Char('\n'))));
        // The complete log in its order. A stage that ran twice, was left out or came too early
        // would change the list.
        QCOMPARE(rec_->lines(),
                 QStringList({"1005 update system initialization started (SparkPlug 1.0b34).",
                              "1005 update system initialization completed.", "1005 update download started.",
                              "1005 update download completed.", "1005 update extraction started.",
                              "1005 update extraction completed.", "1005 update installation started.",
                              "1005 update installation completed."}));
        // The new version stands where the old one stood; the old one is in the Trash.
        QCOMPARE(readAll(bundle_ + QStringLiteral("/VERSION")), QByteArray("2.0.0"));
        // The right to execute has to survive both the archive and the copy by the helper, or the
        // relaunch would have nothing to start.
        QVERIFY(QFileInfo(bundle_ + QStringLiteral("/vantrell")).isExecutable());
        QCOMPARE(readAll(trash(QStringLiteral("Vantrell (1.2.3).app/VERSION"))), QByteArray("1.2.3"));
        // The Trash record keeps the old place percent-encoded with the slashes left alone, so
        // ".../opt/Vantrell Install" is looked for as ".../opt/Vantrell%20Install".
        QVERIFY(readAll(trashInfo(QStringLiteral("Vantrell (1.2.3).app")))
                    .contains("Path=" + QUrl::toPercentEncoding(bundle_, "/")));
        // Hidden entries are listed too, so a half-made copy or a set-aside old install left next
        // to the new one would show up here.
        QCOMPARE(QDir(QFileInfo(bundle_).absolutePath())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"Vantrell Install"});
        // The program left through the main window's close, then the new one was started.
        QCOMPARE(apptest::quitCodes(), QList<int>{0});
        QVERIFY(main->isHidden());
        QCOMPARE(rec_->relaunches.size(), 1);
        QCOMPARE(rec_->relaunches.first().first, bundle_ + QStringLiteral("/vantrell"));
        QVERIFY(rec_->relaunches.first().second.isEmpty());
    }

    // The install itself does not depend on the running batch: the files are replaced and the
    // window closes. Only the relaunch is given up, because the program has to quit first and the
    // main window stays open. cleanup() clears the flag again.
    void relaunchWaitsForTheBatch() {
        auto sp = offerArchive(updateEntries("2.0.0"));
        MainWindow* main = apptest::freshWindow();
        GlobalProperties::isConverting = true; // the main window refuses to close
        SparkPlugProgress* w = install(sp);
        waitUntilReady(w);
        QTest::mouseClick(w->pbCancel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        QCOMPARE(readAll(bundle_ + QStringLiteral("/VERSION")), QByteArray("2.0.0"));
        QVERIFY(apptest::quitCodes().isEmpty());
        QVERIFY(main->isVisible());
        QVERIFY(rec_->relaunches.isEmpty());
        QVERIFY(rec_->logged(1005, QStringLiteral("update relaunch postponed. The program did not quit.")));
    }

    void cancelDownload() {
        QByteArray body(10 * 1024 * 1024, 'z');
        // The server stops after 1572864 of the 10 MiB, so the download is under way for as long
        // as the test needs and the cancel always meets it in the middle.
        server_.set(QStringLiteral("/big.zip"), LocalHttpServer::Response{200, body, {}, 1572864});
        auto sp =
            found({{"DownloadURL", server_.url(QStringLiteral("/big.zip")).toString()}, {"Signature", "x"}});
        SparkPlugProgress* w = install(sp);
        QVERIFY(w);
        QCOMPARE(w->DisplayMode(), 1);
        // Progress as it comes (the client reports it at its own pace).
        QTRY_VERIFY_WITH_TIMEOUT(w->lblStatus()->text().endsWith(QStringLiteral(" MB of 10.0 MB")),
                                 testwaits::kWorkMs);
        // The bar counts in KiB: 10 MiB are 10 * 1024 = 10240, and the 1572864 bytes sent at most
        // are 1536. The value may be lower, as it depends on when progress was last reported.
        QCOMPARE(w->pbProgress()->maximum(), 10 * 1024);
        QVERIFY(w->pbProgress()->value() > 0 && w->pbProgress()->value() <= 1536);
        // The path is read while the window still exists. The next step waits until the file holds
        // data, so its absence later proves that it was deleted and not that it was never written.
        const QString partial = w->ZipFile();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(partial).size() > 0, testwaits::kWorkMs);
        QSignalSpy cancelled(sp.get(), &SparkPlug::DownloadCancelled);
        QTest::mouseClick(w->pbCancel(), Qt::LeftButton);
        // The signal is raised within the click, so no wait is needed, while the window closes
        // only some time later.
        QCOMPARE(cancelled.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        QVERIFY(!QFileInfo::exists(partial));
        // The count falls back to 0 when the connection that hung is gone, so the cancel has ended
        // the transfer and not just hidden the window.
        QTRY_COMPARE_WITH_TIMEOUT(server_.stalled(), 0, testwaits::kWorkMs);
        QVERIFY(rec_->logged(1005, QStringLiteral("update download cancelled by user.")));
        QVERIFY(rec_->boxes.isEmpty());
        QVERIFY(!rec_->logged(1005, QStringLiteral("update extraction started.")));
    }

    // A close by the window manager must always mean one of the answers the window offers, and
    // which one depends on the window and on its mode.
    void windowManagerClose() {
        // Closing the offer is Remind Me Later.
        SparkPlugDialog::instance()->ShowFromObject(found({}));
        QVERIFY(SparkPlugDialog::existing()->close());
        QVERIFY(!SparkPlugDialog::existing());
        QVERIFY(rec_->logged(1005, QStringLiteral("update ignored by user.")));
        // Closing the progress window cancels a download...
        server_.set(QStringLiteral("/slow.zip"),
                    LocalHttpServer::Response{200, QByteArray(4096, 'z'), {}, 10});
        SparkPlugProgress* w =
            install(found({{"DownloadURL", server_.url(QStringLiteral("/slow.zip")).toString()}}));
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        QVERIFY(rec_->logged(1005, QStringLiteral("update download cancelled by user.")));
        // ...but not an install that waits for its button.
        w = install(offerArchive(updateEntries("2.0.0")));
        waitUntilReady(w);
        // close() returns false when the window turns the event down. An unpacked update would
        // otherwise be lost by a stray click.
        QVERIFY(!w->close());
        QTest::qWait(20); // for a close that must not come
        QCOMPARE(SparkPlugProgress::existing(), w);
        QCOMPARE(w->DisplayMode(), 3);
    }

    void redirectChains_data() { addRedirectChainRows(); }

    void redirectChains() {
        // Release notes and archive a chain of redirects away: shown, and downloaded whole (the
        // archive's checksum holds for the last body alone).
        QFETCH(bool, https);
        QFETCH(int, hops);
        // The https rows need a server of their own, made only for them and gone at the end of the
        // row. The reference below lets the rest of the test treat both servers alike.
        std::optional<LocalHttpServer> tls;
        if (https) tls.emplace(LocalHttpServer::Https);
        LocalHttpServer& server = https ? *tls : server_;
        QVERIFY(server.isListening());
        // Only the requests from here on count, because server_ has already answered those of
        // other tests and rows.
        const qsizetype before = server.requests().size();
        // offerArchive() is used for its file and its checksum. The address it puts into the offer
        // is replaced below by the start of the chain.
        auto sp = offerArchive(updateEntries("2.0.0"));
        QVERIFY(sp);
        server.set(QStringLiteral("/chained.zip"), readAll(dir_.path() + QStringLiteral("/served.zip")));
        server.set(QStringLiteral("/chained.html"), "<p>Faster <b>batches</b>.</p>");
        sp->ApplicationInfo.insert(QStringLiteral("DownloadURL"),
                                   server.redirectChain(QStringLiteral("/chained.zip"), hops).toString());
        sp->ApplicationInfo.insert(QStringLiteral("ReleasenotesURL"),
                                   server.redirectChain(QStringLiteral("/chained.html"), hops).toString());
        SparkPlugDialog* d = SparkPlugDialog::instance();
        QSignalSpy done(d, &SparkPlugDialog::releaseNotesDone);
        d->ShowFromObject(sp);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, testwaits::kWorkMs);
        QVERIFY(d->hvReleasenotes()->toPlainText().contains(QStringLiteral("Faster batches.")));
        QTest::mouseClick(d->pbInstallUpdate(), Qt::LeftButton);
        SparkPlugProgress* w = SparkPlugProgress::existing();
        QVERIFY(w);
        waitUntilReady(w);
        QVERIFY(rec_->boxes.isEmpty());
        // Each hop is one request and the body at the end is one more, so three hops make four
        // requests. More would mean that something was fetched twice, fewer that a hop was
        // skipped.
        QCOMPARE(server.requests().mid(before).filter(QStringLiteral("/chained.zip")).size(), hops + 1);
        QCOMPARE(server.requests().mid(before).filter(QStringLiteral("/chained.html")).size(), hops + 1);
    }

    void progressTexts() {
        // A total of 0 must not lead to a division by it. An MB is 1048576 bytes here, so 1572864
        // gives 1.5 and 10485760 gives 10.0.
        QCOMPARE(SparkPlugProgress::progressText(0, 0), QStringLiteral("0.0 MB of 0.0 MB"));
        QCOMPARE(SparkPlugProgress::progressText(1572864, 10485760), QStringLiteral("1.5 MB of 10.0 MB"));
    }

    // what chooses the setup in refused(). line is looked for inside the log lines and may
    // therefore stop early, as in "but got ", where the computed checksum follows. box must match
    // the message word for word.
    void refused_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("line"); // the failure's log line
        QTest::addColumn<QString>("box");
        const QString more = QStringLiteral("\nPlease contact the developer. Thank you.");
        const QString signatureBox =
            QStringLiteral("An error occurred\n\nAn error occurred while extracting the update. "
                           "The calculated signature and the expected signature differ.") +
            more;
        const QString extractBox =
            QStringLiteral("An error occurred\n\nAn error occurred while extracting the update.") + more;
        const QString downloadBox =
            QStringLiteral("An error occurred\n\nAn error occurred while downloading the update.") + more;
        // Three different archives share this line, because each of them is unpacked without
        // trouble and only then turns out to hold no usable Vantrell.app.
        const QString noBundle =
            QStringLiteral("1003 update extraction failed. Could not find the extracted update in the "
                           "Temporary folder.");
        QTest::newRow("checksum differs") << "wrong md5"
                                          << "1003 update signature check failed. Expected "
                                             "0123456789ABCDEF0123456789ABCDEF but got "
                                          << signatureBox;
        // The two blanks in the line enclose the empty value. An offer with an empty signature is
        // refused like one with a wrong signature and does not pass unchecked.
        QTest::newRow("empty signature")
            << "empty md5"
            << "1003 update signature check failed. Expected  but got " << signatureBox;
        // An error page is no archive: the download fails, the signature is never asked.
        QTest::newRow("error page") << "error page"
                                    << "1003 update download failed. The server answered with status 404."
                                    << downloadBox;
        QTest::newRow("zip-slip") << "zip-slip"
                                  << "1003 update extraction failed. The update archive was refused: "
                                     "\"../../escaped.txt\" would leave the update's folder."
                                  << extractBox;
        QTest::newRow("stale bundle of an earlier attempt") << "stale" << noBundle << extractBox;
        QTest::newRow("bundle under another name") << "other name" << noBundle << extractBox;
        QTest::newRow("bundle without the program") << "no program" << noBundle << extractBox;
        QTest::newRow("empty download address")
            << "no address"
            << "1003 update download failed. Invalid download URL." << downloadBox;
        QTest::newRow("download cut mid-transfer")
            << "cut"
            << QStringLiteral("1003 update download failed. Socket error code %1.")
                   .arg(int(QNetworkReply::RemoteHostClosedError))
            << downloadBox;
        QTest::newRow("Temporary folder full while downloading")
            << "full download"
            << "1003 update download failed. The update could not be written to the Temporary folder."
            << downloadBox;
        // A file-size limit refuses the program's last megabytes as a full Temporary folder does;
        // the disk writer only warns ("Write failed") and would pad the file with zeros.
        QTest::newRow("Temporary folder full while unpacking")
            << "full"
            << "1003 update extraction failed. The update could not be unpacked at "
               "\"Vantrell.app/libbig.so\": Write failed."
            << extractBox;
        QTest::newRow("download not over https") << "http"
                                                 << "1003 update download failed. The address "
                                                    "\"http://www.dravelle.com/update.zip\" is not an "
                                                    "https address."
                                                 << downloadBox;
    }

    // Sets up one kind of failure, presses Install Update and then makes the same demands of every
    // row: one log line, one box, no install and the old version still in place.
    void refused() {
        QFETCH(QString, what);
        QFETCH(QString, line);
        QFETCH(QString, box);
        std::shared_ptr<SparkPlug> sp;
        // Empty for the rows that don't need it. It is filled only after offerArchive() has
        // returned, since the limit would otherwise hit the test's own writing of served.zip.
        std::optional<FileSizeLimit> limit;
        const QString temporary = platform::SpecialFolder::Temporary().posixPath();
        if (what == QLatin1String("wrong md5")) {
            sp = offerArchive(updateEntries("2.0.0"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        } else if (what == QLatin1String("empty md5")) {
            sp = offerArchive(updateEntries("2.0.0"), QString());
        } else if (what == QLatin1String("error page")) {
            // The server has nothing at this address and answers 404. The attempt ends there, so
            // the checksum in the offer plays no part.
            sp = found({{"DownloadURL", server_.url(QStringLiteral("/nowhere.zip")).toString()},
                        {"Signature", updater::fileMD5(QString())}});
        } else if (what == QLatin1String("zip-slip")) {
            sp = offerArchive(updateEntries("2.0.0") << zipFile(QStringLiteral("../../escaped.txt"), "evil"));
        } else if (what == QLatin1String("stale")) {
            // An earlier run left an unpacked bundle where one might look for it.
            QVERIFY(makeInstall(temporary + QStringLiteral("/Vantrell.app"), "9.9.9"));
            QVERIFY(makeInstall(temporary + QStringLiteral("/update-old/extracted/Vantrell.app"), "9.9.9"));
            sp = offerArchive({zipFile(QStringLiteral("readme.txt"), "no bundle here")});
        } else if (what == QLatin1String("other name")) {
            sp = offerArchive(updateEntries("2.0.0", QStringLiteral("Vantrell2")));
        } else if (what == QLatin1String("no program")) {
            // The bundle has the right name and a VERSION but not the program file, so the name
            // alone is not enough to be accepted.
            sp = offerArchive({zipFolder(QStringLiteral("Vantrell.app/")),
                               zipFile(QStringLiteral("Vantrell.app/VERSION"), "2.0.0")});
        } else if (what == QLatin1String("cut")) {
            sp = offerArchive(updateEntries("2.0.0"));
            const QByteArray whole = readAll(dir_.path() + QStringLiteral("/served.zip"));
            // Here -1 means no stall, and the last value closes the connection after half of the
            // archive. The client has been promised more than it gets and reports the remote end
            // as closed.
            server_.set(QStringLiteral("/files/update.zip"),
                        LocalHttpServer::Response{200, whole, {}, -1, whole.size() / 2});
        } else if (what == QLatin1String("full download")) {
            // An archive that does not shrink, larger than the limit.
            QByteArray noise(512 << 10, Qt::Uninitialized);
            // Random bytes don't compress, so the archive stays larger than 512 KiB and passes the
            // limit of 128 KiB during the download. The fixed seed gives the same archive in every
            // run, and 512 KiB are 131072 numbers of four bytes.
            QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            sp = offerArchive(updateEntries("2.0.0") << zipFile(QStringLiteral("Vantrell.app/noise"), noise));
            limit.emplace(128 << 10);
        } else if (what == QLatin1String("full")) {
            // 16 MiB of zeros: a few KiB to download, more than the limit to unpack.
            sp = offerArchive(updateEntries("2.0.0") << ZipEntry{QStringLiteral("Vantrell.app/libbig.so"),
                                                                 {},
                                                                 ZipEntry::File,
                                                                 {},
                                                                 0644,
                                                                 qint64(16) << 20});
            limit.emplace(4 << 20);
        } else if (what == QLatin1String("no address")) {
            sp = found({{"DownloadURL", ""}});
        } else {
            sp = found({{"DownloadURL", "http://www.dravelle.com/update.zip"}});
        }
        QVERIFY(sp);
        // Counts starts of an installation. None of these failures may get that far, so the count
        // must still be 0 at the end.
        QSignalSpy ends(sp.get(), &SparkPlug::InstallationStarted);
        SparkPlugProgress* w = install(sp);
        // The folder's name has to be asked for now, because the window that knows it will be
        // gone. It is empty when the attempt failed before the click returned, as no folder needs
        // checking then.
        const QString attempt = w ? w->TemporaryDirectory() : QString();
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        // Lifted as soon as the attempt is over, so the limit can't disturb the checks below or
        // the next row.
        limit.reset();
        QTest::qWait(20); // for a second line or box, which must not come
        QVERIFY2(rec_->lines().filter(line).size() == 1, qPrintable(rec_->lines().join('\n')));
        QCOMPARE(rec_->boxes, QStringList{box});
        QCOMPARE(ends.count(), 0);
        // Nothing was installed, nothing left the attempt's folder, the old install works.
        QCOMPARE(readAll(bundle_ + QStringLiteral("/VERSION")), QByteArray("1.2.3"));
        QVERIFY(!QFileInfo::exists(platform::SpecialFolder::Trash().posixPath() + QStringLiteral("/files")) ||
                QDir(platform::SpecialFolder::Trash().posixPath() + QStringLiteral("/files")).isEmpty());
        // The attempt unpacks into its folder "extracted" inside Temporary. Two steps up from
        // there lead to Temporary itself, so this is where "../../escaped.txt" would have landed.
        QVERIFY(!QFileInfo::exists(temporary + QStringLiteral("/escaped.txt")));
        QVERIFY(rec_->relaunches.isEmpty());
        // Both signature rows end in "md5". In these the archive stays for a later look but must
        // not have been unpacked, while the other failures clear away the whole folder of the
        // attempt.
        if (what.endsWith(QLatin1String("md5")))
            QVERIFY2(QFileInfo::exists(attempt + QStringLiteral("/update.zip")) &&
                         !QFileInfo::exists(attempt + QStringLiteral("/extracted")),
                     "a refused archive stays and is not unpacked");
        else
            QVERIFY2(attempt.isEmpty() || !QFileInfo::exists(attempt),
                     "nothing of a failed download or unpack stays");
        // The bundles of the "stale" row are removed so that no later row or test can find them.
        // For the other rows there is nothing to remove.
        QDir(temporary + QStringLiteral("/Vantrell.app")).removeRecursively();
        QDir(temporary + QStringLiteral("/update-old")).removeRecursively();
    }

    // The script is replaced by one that only prints an answer, so each row tests how the updater
    // reads that answer and not how an install is done.
    void helperAnswers_data() {
        QTest::addColumn<QByteArray>("helper"); // the script's text; empty: none at all
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("relaunched");
        const QString installBox =
            QStringLiteral("An error occurred\n\nAn error occurred while installing the update."
                           "\nPlease contact the developer. Thank you.");
        QTest::newRow("unauthorized")
            << QByteArray("echo UNAUTHORIZED") << "1005 update installation cancelled. Authorization failed."
            << "Installation cancelled\n\nThe installation of the update has been cancelled "
               "because you did not identify yourself as a user with administrator rights."
            << false;
        QTest::newRow("error") << QByteArray("echo ERROR")
                               << "1003 update installation failed. Unknown reason." << installBox << false;
        // Letter case does not matter: "ok" counts as success like "OK".
        QTest::newRow("answer in other letters")
            << QByteArray("echo ok") << "1005 update installation completed."
            << "" << true;
        QTest::newRow("unknown answer")
            << QByteArray("echo maybe")
            << "1003 update installation failed. The helper script answered \"maybe\"." << installBox
            << false;
        // What counts is the word printed, so a script that ends without one is reported with an
        // empty answer and its exit code 3 does not appear.
        QTest::newRow("no answer") << QByteArray("exit 3")
                                   << "1003 update installation failed. The helper script answered \"\"."
                                   << installBox << false;
        QTest::newRow("no helper")
            << QByteArray() << "1003 update installation failed. The installation's helper script is missing."
            << installBox << false;
    }

    // The helper is exchanged before the download starts. It belongs to the installed bundle, not
    // to the archive, so the update that is being installed has no say in how it is installed.
    void helperAnswers() {
        QFETCH(QByteArray, helper);
        QFETCH(QString, box);
        QFETCH(bool, relaunched);
        const QString script = bundle_ + QStringLiteral("/Resources/SparkPlugHelper.sh");
        if (helper.isEmpty())
            QFile::remove(script);
        else
            QVERIFY(writeFile(script, "#!/bin/sh\n" + helper + "\n", kExecutable));
        auto sp = offerArchive(updateEntries("2.0.0"));
        SparkPlugProgress* w = install(sp);
        waitUntilReady(w);
        QTest::mouseClick(w->pbCancel(), Qt::LeftButton);
        // Every answer ends the window: none leaves it waiting.
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        QFETCH(QString, line);
        QVERIFY2(rec_->lines().contains(line), qPrintable(rec_->lines().join('\n')));
        QCOMPARE(rec_->boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(rec_->relaunches.size(), relaunched ? 1 : 0);
        // None of these scripts moves anything, so the old version stays even in the row that
        // reports success and relaunches. It shows that the updater relies on the helper's word.
        QCOMPARE(readAll(bundle_ + QStringLiteral("/VERSION")), QByteArray("1.2.3"));
        // A claimed place in the Trash that nothing went to is given back.
        QVERIFY(!QFileInfo::exists(trashInfo(QStringLiteral("Vantrell (1.2.3).app"))));
    }

    // There is one progress window, and it belongs to the check that opened it until that one
    // ends. Neither another offer nor a new check may rebind it, or the running download would
    // report to the wrong one.
    void neverTakesOverAnotherCheck() {
        server_.set(QStringLiteral("/slow.zip"),
                    LocalHttpServer::Response{200, QByteArray(4096, 'z'), {}, 10});
        auto first = found({{"DownloadURL", server_.url(QStringLiteral("/slow.zip")).toString()}});
        SparkPlugProgress* w = install(first);
        // Waits until the server is really holding back the body, so the second offer meets a
        // download in progress.
        QTRY_COMPARE_WITH_TIMEOUT(server_.stalled(), 1, testwaits::kWorkMs);
        // Another offer's Install Update waits while the window downloads for the first.
        auto second = found({{"NewestVersion", "2.1.0"}, {"DownloadURL", "https://www.dravelle.com/u.zip"}});
        SparkPlugDialog::instance()->ShowFromObject(second);
        QTest::mouseClick(SparkPlugDialog::existing()->pbInstallUpdate(), Qt::LeftButton);
        // The second offer stays open after the click. Nothing is lost, and the user can press the
        // button again once the first download has ended.
        QVERIFY(SparkPlugDialog::existing());
        QCOMPARE(SparkPlugProgress::existing(), w);
        QCOMPARE(w->calledFrom(), first.get());
        QCOMPARE(w->DisplayMode(), 1);
        // So does a check from the menu.
        GlobalFunctions::CheckUpdate(true);
        QCOMPARE(w->calledFrom(), first.get());
        QVERIFY(!rec_->logged(1005, QStringLiteral("update check started.")));
        // The second check's outcomes never close the first one's window.
        second->DownloadFailedMethod(QStringLiteral("x"));
        QCOMPARE(SparkPlugProgress::existing(), w);
        QTest::mouseClick(w->pbCancel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
    }

    void screenshots() {
        // The windows as the user sees them; written as pictures when VANTRELL_UPDATER_SHOTS names
        // a folder (run under Xvfb with the xcb platform for the pictures in docs/).
        const QString folder = qEnvironmentVariable("VANTRELL_UPDATER_SHOTS");
        // QVERIFY leaves only the lambda when it fails, so the failure is recorded and the test
        // goes on to the next picture. The longer wait gives a real screen time to settle and is
        // skipped when no pictures are written.
        const auto shoot = [&](QWidget* w, const char* name) {
            QTest::qWait(folder.isEmpty() ? 10 : 400);
            const QImage shot = w->grab().toImage();
            QVERIFY(!shot.isNull());
            if (!folder.isEmpty()) QVERIFY(shot.save(QDir(folder).filePath(QLatin1String(name))));
        };
        server_.set(QStringLiteral("/notes"),
                    "<html><body><h3>Vantrell 2.0.0</h3><ul>"
                    "<li><b>Faster batches:</b> files are converted side by side on every core.</li>"
                    "<li>Camera RAW files (DNG, CR3, NEF, ARW and more) open like any other picture.</li>"
                    "<li>The watermark can be placed by dragging it over the picture.</li>"
                    "<li>Presets keep the levels and the filter chain.</li></ul>"
                    "<p>See <a href=\"https://www.dravelle.com/vantrell/changes\">all changes</a>.</p>"
                    "</body></html>");
        server_.set(QStringLiteral("/big.zip"),
                    LocalHttpServer::Response{200, QByteArray(10 << 20, 'z'), {}, 1572864});
        // The offer needs no signature, because this download is cancelled for the picture and
        // never reaches the check.
        auto sp = found({{"ReleasenotesURL", server_.url(QStringLiteral("/notes")).toString()},
                         {"DownloadURL", server_.url(QStringLiteral("/big.zip")).toString()}});
        SparkPlugDialog* d = SparkPlugDialog::instance();
        QSignalSpy done(d, &SparkPlugDialog::releaseNotesDone);
        d->ShowFromObject(sp);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, testwaits::kWorkMs);
        shoot(d, "update-offer.png");
        QTest::mouseClick(d->pbInstallUpdate(), Qt::LeftButton);
        SparkPlugProgress* w = SparkPlugProgress::existing();
        QTRY_VERIFY_WITH_TIMEOUT(w->lblStatus()->text().endsWith(QStringLiteral(" MB of 10.0 MB")),
                                 testwaits::kWorkMs);
        QTest::qWait(400); // the last piece of the stalled body
        shoot(w, "update-progress.png");
        QTest::mouseClick(w->pbCancel(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);

        auto ready = offerArchive(updateEntries("2.0.0"));
        w = install(ready);
        waitUntilReady(w);
        shoot(w, "update-ready.png");
        // A window that waits for its install refuses to close, so it is deleted to make room for
        // the next picture.
        delete w;

        // Notes nested too deep for the window to lay out at once: shown as their text.
        QByteArray nested;
        for (int i = 0; i < 22; ++i)
            nested += "<table border=1><tr><td>";
        nested += "Vantrell 2.0.0: faster batches, camera RAW files, a watermark placed by dragging.";
        server_.set(QStringLiteral("/nested"), nested);
        // The next picture should show a dialog built from scratch, and the new spy has to be tied
        // to that one.
        delete SparkPlugDialog::existing();
        d = SparkPlugDialog::instance();
        QSignalSpy nestedDone(d, &SparkPlugDialog::releaseNotesDone);
        d->ShowFromObject(found({{"ReleasenotesURL", server_.url(QStringLiteral("/nested")).toString()}}));
        QTRY_COMPARE_WITH_TIMEOUT(nestedDone.count(), 1, testwaits::kWorkMs);
        shoot(d, "update-offer-notes-as-text.png");
    }

public Q_SLOTS:
    // Stands under public slots because Qt Test runs the private ones as tests.
    // senderSignalIndex() tells which of the five signals called, and it holds only while the slot
    // is being run by that signal.
    void recordSignal() { lastSignals_ << signalNames_.value(senderSignalIndex()); }

private:
    // Filled in offer() with the index of each signal in the meta-object of SparkPlug. The indexes
    // are the same for every object of the class, so later rows write the same pairs again.
    QHash<int, QString> signalNames_;
    // The answers raised since offer() last cleared the list, in their order, so one that was
    // raised twice shows up as two entries.
    QStringList lastSignals_;
};

VANTRELL_APP_TEST_MAIN(TestUpdate)
#include "test_update.moc"
