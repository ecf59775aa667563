// Update checks against a feed served from 127.0.0.1: what the user sees, what the log says and
// which end each check reaches; the feed's notice and its "Don't Show Again"; the skipped version;
// cancelling; and every outcome's box and log line.
#include "LocalHttpServer.h"
#include "TestWaits.h"
#include "UnusableFiles.h"
#include "UpdaterTestUtil.h"
#include "updater/CheckUpdate.h"
#include "updater/SparkPlug.h"
#include "updater/SparkPlugDialog.h"
#include "updater/SparkPlugProgress.h"
#include "updater/UpdaterNetwork.h"
#include "updater/UpdaterPreferences.h"

#include <QApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace updatertest;

namespace {

// Each constant is a whole log line as rec_->lines() returns it: the number, a space, then the
// text. ends() and outcomes() compare complete lists of such lines, while tests calling
// rec_->logged() pass number and text apart.
const QString kInit1 = QStringLiteral("1005 update system initialization started (SparkPlug 1.0b34).");
const QString kInit2 = QStringLiteral("1005 update system initialization completed.");
const QString kStarted = QStringLiteral("1005 update check started.");
// Expected in silent checks alone. menuCheckShowsNoNotice() takes the absence of this line as
// proof that a check from the menu never begins looking for a notice.
const QString kNoticeStarted = QStringLiteral("1005 notification check started.");
const QString kNoNotice = QStringLiteral("1005 notification check completed. No notification found.");
const QString kNoticeFound = QStringLiteral("1005 notification check completed. Notification found.");
const QString kNoticeIgnored =
    QStringLiteral("1005 notification check completed. Notification found but ignored by user.");
const QString kNoUpdate = QStringLiteral("1005 update check completed. No update available.");
// A box is recorded as its title, a blank line, then its text. The same box stands for every
// failed check in these tests; the reason itself goes to the log and into CheckFailed, not to the
// user.
const QString kCheckError = QStringLiteral(
    "An error occurred\n\nAn error occurred while checking for updates.\nPlease contact the developer. "
    "Thank you.");

// Callers look for this with contains() on a list of lines, which matches whole entries. The line
// for "2.1" therefore cannot be satisfied by one for "2.1.0".
QString offerLine(const QString& v) {
    return QStringLiteral("1005 update check completed. Update to version %1 available.").arg(v);
}

} // namespace

// Each test points updater::environment().appCastURL at the local server, runs a check and then
// reads the Recorder, the stored preferences and the two window singletons. The environment, the
// server's answers and its request list live on from test to test; the recorder, the preference
// file and the windows are renewed around every row by init() and cleanup(). Tests that count
// requests must therefore count from a size taken beforehand.
class TestCheck : public QObject {
    Q_OBJECT
    LocalHttpServer server_;
    // Gives the environment a path for the executable. The code here creates neither the bundle
    // folder nor the file in it.
    QTemporaryDir dir_;
    std::unique_ptr<Recorder> rec_;
    // Kept as text for building an address. initTestCase() finds the port, and the "closed" rows
    // of ends() connect to it to get a refused connection.
    QString closedPort_;

    // One check made as the program makes it, waited for to its end.
    std::shared_ptr<SparkPlug> check(bool interactive, bool allowSkip = false) {
        // The caller gets shared ownership, so the object outlives the check and its state can
        // still be read, as unusablePreferenceFile() does with SparkPlugPreferences.
        auto sp = SparkPlug::create();
        sp->AllowVersionSkip = allowSkip;
        // Read here, once for each check, so a test has to set the environment's address before it
        // calls check().
        sp->AppCastURL = updater::environment().appCastURL;
        sp->SilentMode = !interactive;
        // The spies are connected before the check starts, so an ending signalled from inside
        // CheckForUpdates() would be counted too.
        QSignalSpy failed(sp.get(), &SparkPlug::CheckFailed);
        QSignalSpy completed(sp.get(), &SparkPlug::CheckCompleted);
        QSignalSpy cancelled(sp.get(), &SparkPlug::CheckCancelled);
        sp->CheckForUpdates();
        // The test macros leave a function with a plain return when they fail, which does not
        // compile in one that returns a pointer. The lambda returns void and takes that return. A
        // failure is thus recorded, but check() carries on and still hands back its object.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(failed.count() + completed.count() + cancelled.count(), 1,
                                      testwaits::kWorkMs);
        }();
        QTest::qWait(20); // nothing else ends it a second time
        // The three counts are added up, so a second ending of any of the three kinds within the
        // wait makes the sum 2 and fails, for example a cancel reported after a failure.
        [&] { QCOMPARE(failed.count() + completed.count() + cancelled.count(), 1); }();
        return sp;
    }
    // Replaces the answer at /feed and makes it the address of the next check. It must come before
    // check() or CheckUpdate(), since both start from the environment as it is then.
    void serveFeed(const QByteArray& feed) {
        server_.set(QStringLiteral("/feed"), feed);
        updater::environment().appCastURL = server_.url(QStringLiteral("/feed")).toString();
    }
    // Loads the preferences afresh on each call, so a test sees what was saved and not what a
    // SparkPlug object holds. The name has to be the one init() removes the file by, or keys would
    // leak from one row into the next.
    updater::Preferences stored() const { return updater::loadPreferences(QStringLiteral("vantrell")); }
    void store(const updater::Preferences& p) { updater::savePreferences(QStringLiteral("vantrell"), p); }

private Q_SLOTS:
    void initTestCase() {
        // The local server speaks plain http, which the updater otherwise refuses. Without this,
        // the checks against server_ would end with the "not an https address" failure.
        updater::setAllowPlainLoopback(true);
        updater::Environment& env = updater::environment();
        env.executableFile = dir_.path() + QStringLiteral("/bundle/vantrell");
        // The running version is 1.2.3, the fixed point for the feeds below: 1.2.3 is the same,
        // 1.2.2 and 1.0.0 are older, 2.0.0 is newer.
        env.majorVersion = 1;
        env.minorVersion = 2;
        env.bugVersion = 3;
        // A port nobody listens on.
        QTcpServer probe;
        // Listening without naming a port lets the system pick a free one. The number has to be
        // read before close(), because a server that is not listening reports port 0.
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort_ = QString::number(probe.serverPort());
        probe.close();
    }

    // Qt Test calls this before every data row, not just once for each test function.
    void init() {
        rec_ = std::make_unique<Recorder>();
        // A silenced notice or a skipped version saved by an earlier row would change what the
        // next check shows, so each row starts without the file.
        QFile::remove(updater::preferencesFile(QStringLiteral("vantrell")));
    }

    // Runs after failed rows as well, so a window left open by one row cannot satisfy or break an
    // existing() check in the next. With no window open the deletes get a null pointer and do
    // nothing. The recorder goes last, after the windows that might still report to it.
    void cleanup() {
        delete SparkPlugDialog::existing();
        delete SparkPlugProgress::existing();
        rec_.reset();
    }

    void ends_data() {
        // True stands for a check from the menu, false for one at launch. Rows come mostly in such
        // pairs, because the same feed must give a box from the menu and at launch only log lines.
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("path"); // on the local server; "closed" for a refused connection
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QStringList>("lines"); // after the three start lines
        QTest::addColumn<QString>("box");       // empty: none
        QTest::addColumn<QString>("failure");   // the reason CheckFailed carries; empty: completed
        QTest::addColumn<bool>("offered");

        const QByteArray same = feed({{"version", "1.2.3"}});
        const QByteArray newer = feed({{"version", "2.0.0"}});
        // The three reasons mark how far the reading got. Data that is not a usable feed is
        // "invalid", a feed without a block for this program has "no data", and a block without
        // values for this system has none "for the current platform".
        const QString invalid = QStringLiteral("Invalid AppCast data returned by the server.");
        const QString none = QStringLiteral("No AppCast data returned by the server.");
        const QString platform =
            QStringLiteral("No AppCast data returned by the server for the current platform.");
        const QString upToDate =
            QStringLiteral("You're up-to-date!\n\nVantrell 1.2.3 is currently the newest version available.");

        // The notice is dealt with before the version, so its two lines stand between the start
        // lines and the decision. The same feed from the menu gives the decision alone.
        QTest::newRow("launch, nothing new")
            << false << "/feed" << same << QStringList{kNoticeStarted, kNoNotice, kNoUpdate} << ""
            << "" << false;
        QTest::newRow("menu, nothing new")
            << true << "/feed" << same << QStringList{kNoUpdate} << upToDate << "" << false;
        // An older version is treated like an equal one: 1.2.2 against 1.2.3 gives the same line
        // and box as the row above.
        QTest::newRow("menu, older offered") << true << "/feed" << feed({{"version", "1.2.2"}})
                                             << QStringList{kNoUpdate} << upToDate << "" << false;
        // An offer is no box. It appears as SparkPlugDialog, so the box column stays empty and
        // "offered" carries the expectation.
        QTest::newRow("launch, newer")
            << false << "/feed" << newer << QStringList{kNoticeStarted, kNoNotice, offerLine("2.0.0")} << ""
            << "" << true;
        QTest::newRow("menu, newer") << true << "/feed" << newer << QStringList{offerLine("2.0.0")} << ""
                                     << "" << true;
        // Code 1 is Qt's ConnectionRefusedError. The failure comes before any notice is looked
        // for, so even at launch there are no notice lines, and no box either.
        QTest::newRow("launch, unreachable")
            << false << "closed" << QByteArray()
            << QStringList{"1003 update check failed. Socket error code 1."} << ""
            << "Socket error code 1." << false;
        QTest::newRow("menu, unreachable") << true << "closed" << QByteArray()
                                           << QStringList{"1003 update check failed. Socket error code 1."}
                                           << kCheckError << "Socket error code 1." << false;
        // ends() sets no answer for /missing, so the server has only an error to give. An error
        // page counts as invalid data and not as a socket error.
        QTest::newRow("launch, error page")
            << false << "/missing" << QByteArray() << QStringList{"1003 update check failed. " + invalid}
            << "" << invalid << false;
        QTest::newRow("menu, error page")
            << true << "/missing" << QByteArray() << QStringList{"1003 update check failed. " + invalid}
            << kCheckError << invalid << false;
        // Version 9.0.0 would be an update if the program's name were not compared, so this row
        // fails as soon as another program's block is taken for ours.
        QTest::newRow("menu, no block for this program")
            << true << "/feed" << feed({{"version", "9.0.0"}}, "Other")
            << QStringList{"1003 update check failed. " + none} << kCheckError << none << false;
        // A transfer cut half-way is a failed connection, never a feed (its download address
        // would be cut too).
        const QByteArray cut =
            feed({{"version", "2.0.0"}, {"download", "https://127.0.0.1/files/update.zip"}});
        // RemoteHostClosedError is 2 in Qt, so the expected text is "Socket error code 2.".
        // Building it from the enum ties the row to the cause and not to a bare number.
        const QString closed =
            QStringLiteral("Socket error code %1.").arg(int(QNetworkReply::RemoteHostClosedError));
        QTest::newRow("launch, feed cut mid-transfer")
            << false << "/cut" << cut << QStringList{"1003 update check failed. " + closed} << "" << closed
            << false;
        QTest::newRow("menu, feed cut mid-transfer")
            << true << "/cut" << cut << QStringList{"1003 update check failed. " + closed} << kCheckError
            << closed << false;
        // A feed beyond the limit is not read: whether it says its size or not.
        const QByteArray huge = feed({{"version", "2.0.0"}}) + QByteArray(SparkPlug::kFeedLimit, ' ');
        // The body is sized from kFeedLimit and follows a change of the limit by itself; this text
        // does not. A complete feed followed by kFeedLimit blanks is over the limit by the length
        // of the feed.
        const QString tooLarge = QStringLiteral("The update feed is larger than 4 MiB.");
        QTest::newRow("menu, feed larger than the limit")
            << true << "/feed" << huge << QStringList{"1003 update check failed. " + tooLarge} << kCheckError
            << tooLarge << false;
        // With no length announced, the size shows only as the bytes come in. The front of the
        // body is a complete feed offering 2.0.0, and it must still not lead to an offer.
        QTest::newRow("launch, feed larger than the limit, size not told")
            << false << "/unsized" << huge << QStringList{"1003 update check failed. " + tooLarge} << ""
            << tooLarge << false;
        // Written out by hand so that the block has the right name but only a ppc_version. The
        // program is found and its platform is not, which sets this reason apart from the one for
        // a missing block.
        QTest::newRow("menu, no values for this platform")
            << true << "/feed"
            << QByteArray("<sparkplug><application><name>Vantrell</name><ppc_version>9</ppc_version>"
                          "</application></sparkplug>")
            << QStringList{"1003 update check failed. " + platform} << kCheckError << platform << false;
        // Without a length the end of the connection ends the body: a feed cut inside its
        // download address's port number arrives as if whole, and only the XML reader tells.
        const QByteArray ported =
            feed({{"version", "2.0.0"}, {"download", "https://www.dravelle.com:8443/files/update.zip"}});
        // No network error is raised here, since the closed connection looks like a normal end.
        // The failure has to come from the XML being incomplete, hence "invalid" and not a socket
        // code.
        QTest::newRow("launch, feed cut without a length")
            << false << "/cutunsized" << ported << QStringList{"1003 update check failed. " + invalid} << ""
            << invalid << false;
        QTest::newRow("menu, feed cut without a length")
            << true << "/cutunsized" << ported << QStringList{"1003 update check failed. " + invalid}
            << kCheckError << invalid << false;
        // An error page is no feed, whatever it holds.
        QTest::newRow("menu, a feed as an error page")
            << true << "/errorpage" << newer << QStringList{"1003 update check failed. " + invalid}
            << kCheckError << invalid << false;
    }

    void ends() {
        QFETCH(bool, interactive);
        QFETCH(QString, path);
        QFETCH(QByteArray, feed);
        QFETCH(QString, box);
        QFETCH(QString, failure);
        QFETCH(bool, offered);
        // "closed" is a marker and not a path: the address is built on the port nobody listens on.
        // Every other row goes to the local server under its path.
        if (path == QLatin1String("closed")) {
            updater::environment().appCastURL = QStringLiteral("http://127.0.0.1:%1/feed").arg(closedPort_);
        } else {
            // Each row sets all the answers, though it asks for only one of them. This keeps the
            // rows free of setup and overwrites what the row before left on the server.
            server_.set(QStringLiteral("/feed"), feed);
            // The fifth value is the number of bytes sent before the connection is closed, here
            // half the feed. The length announced is still the full one, so the client can tell
            // that the rest is lacking.
            server_.set(QStringLiteral("/cut"),
                        LocalHttpServer::Response{200, feed, {}, -1, feed.size() / 2});
            // The last value, false, leaves out the length. With -1 for the cut the whole body is
            // still sent.
            server_.set(QStringLiteral("/unsized"), LocalHttpServer::Response{200, feed, {}, -1, -1, false});
            // For the feed with a port the cut falls at port + 3, so the last bytes sent are ":84"
            // out of ":8443", which still reads like an address with a port. The other feeds have
            // no ":8443"; indexOf() gives -1 and half the size is used, which does not matter
            // because their rows do not ask for this path.
            const qsizetype port = feed.indexOf(":8443");
            server_.set(
                QStringLiteral("/cutunsized"),
                LocalHttpServer::Response{200, feed, {}, -1, port < 0 ? feed.size() / 2 : port + 3, false});
            server_.set(QStringLiteral("/errorpage"), LocalHttpServer::Response{500, feed, {}, -1});
            updater::environment().appCastURL = server_.url(path).toString();
        }
        // Does not go through check(), which returns only after the end. The progress window has
        // to be looked for while the check is still running.
        auto sp = SparkPlug::create();
        sp->AllowVersionSkip = false;
        sp->AppCastURL = updater::environment().appCastURL;
        sp->SilentMode = !interactive;
        QSignalSpy failed(sp.get(), &SparkPlug::CheckFailed);
        QSignalSpy completed(sp.get(), &SparkPlug::CheckCompleted);
        sp->CheckForUpdates();
        // The progress window shows only in a check from the menu, while the check runs.
        QCOMPARE(SparkPlugProgress::existing() != nullptr, interactive);
        QTRY_COMPARE_WITH_TIMEOUT(failed.count() + completed.count(), 1, testwaits::kWorkMs);

        QFETCH(QStringList, lines);
        // The lists are compared whole, so an extra, missing or misplaced line fails the row. The
        // recorder is new for each row, which is why the lines of starting up are expected every
        // time.
        QCOMPARE(rec_->lines(), QStringList({kInit1, kInit2, kStarted}) + lines);
        QCOMPARE(rec_->boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(failed.count(), failure.isEmpty() ? 0 : 1);
        // The signal's first argument is the bare reason; the log line has the same text after
        // "update check failed. ".
        if (!failure.isEmpty()) QCOMPARE(failed.first().first().toString(), failure);
        QVERIFY(!SparkPlugProgress::existing());
        QCOMPARE(SparkPlugDialog::existing() != nullptr, offered);
        // These are message dialogs such as the notice, recorded apart from boxes. None of the
        // feeds here carries a notice.
        QVERIFY(rec_->dialogs.isEmpty());
        // Failed rows have no such signal and skip this. The first argument tells whether an
        // update was offered, the second is the running version: it is 1.2.3 even in the rows that
        // offer 2.0.0.
        if (!completed.isEmpty()) {
            QCOMPARE(completed.first().at(0).toBool(), offered);
            QCOMPARE(completed.first().at(1).toString(), QStringLiteral("1.2.3"));
        }
    }

    void refusedAddresses() {
        // The feed, and a redirect of it, only over https (or to this machine in tests).
        updater::environment().appCastURL = QStringLiteral("http://www.dravelle.com/Vantrell.appcast");
        auto sp = check(false);
        QVERIFY(
            rec_->logged(1003, QStringLiteral("update check failed. The address "
                                              "\"http://www.dravelle.com/Vantrell.appcast\" is not an https "
                                              "address.")));
        // The first address is allowed and its target is not, so the rule has to be applied again
        // at each redirect. The log must name the target, not the address the check began with.
        server_.redirect(QStringLiteral("/moved"), QStringLiteral("http://www.dravelle.com/feed"));
        updater::environment().appCastURL = server_.url(QStringLiteral("/moved")).toString();
        sp = check(true);
        QVERIFY(rec_->logged(
            1003, QStringLiteral("update check failed. The address \"http://www.dravelle.com/feed\" "
                                 "is not an https address.")));
        // Two checks have failed by now, but the first was silent, so there is exactly one box.
        QCOMPARE(rec_->boxes, QStringList{kCheckError});
        // A redirect within the rules is followed.
        server_.redirect(QStringLiteral("/moved"), server_.url(QStringLiteral("/feed")).toString());
        // Set after the redirect but before the check. /moved now leads to an allowed address on
        // this machine, and the check must reach its normal decision.
        server_.set(QStringLiteral("/feed"), feed({{"version", "1.2.3"}}));
        sp = check(false);
        QVERIFY(rec_->logged(1005, QStringLiteral("update check completed. No update available.")));

        // From https to plain http, as a real feed would be sent: refused before it is asked for.
        LocalHttpServer tls(LocalHttpServer::Https);
        QVERIFY(tls.isListening());
        // The same plain address was accepted as a redirect target just above. What makes it
        // refused now is that the chain starts on https, which shows that the exception for this
        // machine does not permit a step down from https.
        const QString plain = server_.url(QStringLiteral("/feed")).toString();
        // Taken before the check. If the count is unchanged afterwards, the refusal came before
        // any request was sent, not after the answer.
        const qsizetype asked = server_.requests().size();
        tls.redirect(QStringLiteral("/moved"), plain);
        updater::environment().appCastURL = tls.url(QStringLiteral("/moved")).toString();
        // Drops the lines of the three checks above, so the search and the printed log concern
        // this check alone.
        rec_->log.clear();
        sp = check(true);
        QVERIFY2(rec_->logged(1003, QStringLiteral("update check failed. The address \"%1\" is not an https "
                                                   "address.")
                                        .arg(plain)),
                 qPrintable(rec_->lines().join('\n')));
        // This server is new in this test, so its list is complete: one request for /moved and no
        // retry.
        QCOMPARE(tls.requests(), QStringList{"/moved"});
        QCOMPARE(server_.requests().size(), asked);
    }

    void redirectChains_data() { addRedirectChainRows(); }

    void redirectChains() {
        // The feed a chain of redirects away: Qt follows it whole and hands out the last body only.
        QFETCH(bool, https);
        QFETCH(int, hops);
        // The https server is built only in rows that need it. The reference below then picks one
        // of the two, so the rest of the test is the same for both; it stays valid because tls
        // lives to the end of the function.
        std::optional<LocalHttpServer> tls;
        if (https) tls.emplace(LocalHttpServer::Https);
        LocalHttpServer& server = https ? *tls : server_;
        QVERIFY(server.isListening());
        // server_ still holds the requests of earlier rows and tests, so only those from this
        // index on are counted.
        const qsizetype before = server.requests().size();
        server.set(QStringLiteral("/chained"), feed({{"version", "2.0.0"}}));
        updater::environment().appCastURL = server.redirectChain(QStringLiteral("/chained"), hops).toString();
        auto sp = check(true);
        QVERIFY2(rec_->lines().contains(offerLine("2.0.0")), qPrintable(rec_->lines().join('\n')));
        QVERIFY(SparkPlugDialog::existing());
        // Every step is asked for once: a chain of 2 hops takes 2 redirecting answers and the feed
        // itself, 3 requests. filter() keeps entries that contain the text, so this relies on the
        // chain's own addresses containing "/chained".
        QCOMPARE(server.requests().mid(before).filter(QStringLiteral("/chained")).size(), hops + 1);
    }

    // The rows show that neither value is enough by itself: 100 and 302 come without an error and
    // 200 can come with one. An answer is whole only when a status such as 200 or 204 goes with
    // NoError.
    void wholeAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("whole");
        QTest::newRow("200") << 200 << int(QNetworkReply::NoError) << true;
        QTest::newRow("204") << 204 << int(QNetworkReply::NoError) << true;
        QTest::newRow("100, the end of Qt's user-verified redirects")
            << 100 << int(QNetworkReply::NoError) << false;
        QTest::newRow("a redirect not followed") << 302 << int(QNetworkReply::NoError) << false;
        QTest::newRow("an error page") << 404 << int(QNetworkReply::ContentNotFoundError) << false;
        QTest::newRow("200, cut") << 200 << int(QNetworkReply::RemoteHostClosedError) << false;
        // Converting an absent status attribute to a number gives 0, so a reply that never got an
        // answer looks like this.
        QTest::newRow("no status") << 0 << int(QNetworkReply::ConnectionRefusedError) << false;
    }

    void wholeAnswers() {
        QFETCH(int, status);
        QFETCH(int, error);
        // QTEST fetches the expected value from the "whole" column itself. This is the form taking
        // two plain values; statusHundredIsNeverWhole() uses the one that takes a reply.
        QTEST(updater::isWholeAnswer(status, QNetworkReply::NetworkError(error)), "whole");
    }

    void statusHundredIsNeverWhole() {
        // Qt 6.4's user-verified policy ends a reply two redirects away with status 100 and no
        // body; whatever a reply ends with, one taken as whole holds the whole feed.
        const QByteArray body = feed({{"version", "2.0.0"}});
        server_.set(QStringLiteral("/verified"), body);
        QNetworkAccessManager net;
        QNetworkRequest request(server_.redirectChain(QStringLiteral("/verified"), 2));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        // The manager is the parent of its replies, so both replies in this test are freed with
        // net at the end.
        QNetworkReply* reply = net.get(request);
        // Under this policy Qt waits at each redirect for redirectAllowed(). Connecting the two
        // signals agrees to every one; without that the request would not get past the first.
        connect(reply, &QNetworkReply::redirected, reply, &QNetworkReply::redirectAllowed);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(testwaits::kWorkMs));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Both conditions are needed because the outcome depends on the Qt version. With status
        // 100 the reply must be rejected; where Qt follows the chain to its end, the reply may be
        // accepted but must then hold the full body.
        if (status == 100) QVERIFY(!updater::isWholeAnswer(reply));
        if (updater::isWholeAnswer(reply)) QCOMPARE(reply->readAll(), body);
        // The updater's own request over the same chain is whole.
        QNetworkReply* ours = updater::get(&net, server_.redirectChain(QStringLiteral("/verified"), 2));
        // The updater's get() goes over the same two redirects with its own settings. Here nothing
        // is conditional: the answer has to be whole whatever Qt does under the other policy.
        QSignalSpy oursFinished(ours, &QNetworkReply::finished);
        QVERIFY(oursFinished.wait(testwaits::kWorkMs));
        QVERIFY(updater::isWholeAnswer(ours));
        QCOMPARE(ours->readAll(), body);
    }

    void notices_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("silenced"); // "title|message" whose signature is stored; empty: none
        QTest::addColumn<int>("answer");       // DialogButton
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("moreInformation");
        QTest::addColumn<QString>("storedAfter"); // "title|message", "" for none

        // The dialog has three fixed places for buttons. The notice uses Action for "OK",
        // Alternate for "Don't Show Again" and Cancel for "More information", so "Cancel" here
        // means opening the address.
        const int ok = int(updater::DialogButton::Action);
        const int dontShow = int(updater::DialogButton::Alternate);
        const int more = int(updater::DialogButton::Cancel);
        const QString url = QStringLiteral("https://www.dravelle.com/news");
        QTest::newRow("shown, OK") << "Sale"
                                   << "Half price" << url << "" << ok << kNoticeFound << true << true << "";
        QTest::newRow("Don't Show Again stores the signature")
            << "Sale"
            << "Half price" << url << "" << dontShow << kNoticeFound << true << true << "Sale|Half price";
        QTest::newRow("More information opens the address")
            << "Sale"
            << "Half price" << url << "" << more << kNoticeFound << true << true << "";
        QTest::newRow("no address, no such button") << "Sale"
                                                    << "Half price"
                                                    << ""
                                                    << "" << ok << kNoticeFound << true << false << "";
        // The notice itself is still shown; only the third button goes. A feed can thus not make
        // the program open a local file through this button.
        QTest::newRow("an address that is not http gets no button")
            << "Sale"
            << "Half price"
            << "file:///etc/passwd"
            << "" << ok << kNoticeFound << true << false << "";
        QTest::newRow("silenced") << "Sale"
                                  << "Half price" << url << "Sale|Half price" << ok << kNoticeIgnored << false
                                  << false << "Sale|Half price";
        // The signature covers title and message but not the address, so a notice already silenced
        // stays silent when only its link changes.
        QTest::newRow("silenced, only the address changed")
            << "Sale"
            << "Half price"
            << "https://other/"
            << "Sale|Half price" << ok << kNoticeIgnored << false << false << "Sale|Half price";
        // One more letter makes a different signature. The notice is shown again and, since the
        // answer is OK, nothing is stored afterwards: the old signature is gone.
        QTest::newRow("silenced, message changed by one character")
            << "Sale"
            << "Half prices" << url << "Sale|Half price" << ok << kNoticeFound << true << true << "";
        // A notice needs both texts. With one of them empty the log says that none was found, and
        // no dialog opens.
        QTest::newRow("empty message") << "Sale"
                                       << "" << url << "" << ok << kNoNotice << false << false << "";
        QTest::newRow("empty title") << ""
                                     << "Half price" << url << "" << ok << kNoNotice << false << false << "";
    }

    void notices() {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, url);
        QFETCH(QString, silenced);
        QFETCH(int, answer);
        QFETCH(bool, shown);
        QFETCH(bool, moreInformation);
        QFETCH(QString, storedAfter);
        // Splits at the first bar: "Sale|Half price" gives "Sale" and "Half price". The second
        // call has no end, so any further bar would stay in the message.
        const auto signature = [](const QString& pair) {
            return updater::noticeSignature(pair.section('|', 0, 0), pair.section('|', 1));
        };
        // Stored in upper case to show that the comparison ignores case. The unrelated key is
        // there to prove that changing the signature leaves the rest of the file alone.
        if (!silenced.isEmpty())
            store({{"ignored_notification_signature", signature(silenced).toUpper()}, {"other", "kept"}});
        serveFeed(feed({{"version", "1.2.3"},
                        {"notification_title", title},
                        {"notification_message", message},
                        {"notification_url", url}}));
        rec_->answer = updater::DialogButton(answer);
        bool removedBeforeShown = false;
        // Looks into the stored preferences at the very moment the dialog would open, which cannot
        // be done after the check. It records the dialog and gives the answer itself, so the
        // comparisons below can use rec_->dialogs as usual.
        updater::setMessageDialogHook([&](const updater::MessageDialogSpec& s) {
            rec_->dialogs << s;
            removedBeforeShown = !stored().contains(QStringLiteral("ignored_notification_signature"));
            return rec_->answer;
        });

        auto sp = check(false);
        QFETCH(QString, line);
        QVERIFY2(rec_->lines().contains(line), qPrintable(rec_->lines().join('\n')));
        QCOMPARE(rec_->dialogs.size(), shown ? 1 : 0);
        if (shown) {
            const updater::MessageDialogSpec& s = rec_->dialogs.first();
            QCOMPARE(s.message, title);
            QCOMPARE(s.explanation, message);
            QCOMPARE(s.actionButton, QStringLiteral("OK"));
            QCOMPARE(s.alternateButton, QStringLiteral("Don't Show Again"));
            // An empty text means the dialog has no third button.
            QCOMPARE(s.cancelButton, moreInformation ? QStringLiteral("More information") : QString());
            // Applies to the row where a silenced notice has changed. The outdated signature has
            // to be gone before the dialog opens, not only once it is answered.
            if (!silenced.isEmpty()) QVERIFY(removedBeforeShown);
        }
        // Only the "More information" row answers with Cancel, so in all the others no address may
        // be opened.
        QCOMPARE(rec_->openedUrls,
                 answer == int(updater::DialogButton::Cancel) ? QStringList{url} : QStringList());
        const QString kept = stored().value(QStringLiteral("ignored_notification_signature"));
        if (storedAfter.isEmpty()) {
            QVERIFY(kept.isEmpty());
        } else {
            // A signature is 32 characters long. In the silenced rows the stored one is still the
            // upper-case text written above, so it is lowered before it is compared.
            QCOMPARE(kept.size(), 32);
            QCOMPARE(kept.toLower(), signature(storedAfter));
        }
        if (!silenced.isEmpty()) QCOMPARE(stored().value(QStringLiteral("other")), QStringLiteral("kept"));
        // The notice comes before the version: the check still ends with its decision.
        QVERIFY(rec_->lines().endsWith(kNoUpdate));
    }

    void unusablePreferenceFile_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& kind : testfiles::unusableKinds())
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void unusablePreferenceFile() {
        // Such a file in the updater's preference file's place counts as none: the check goes on
        // with no keys (the notice is shown, not silenced), and "Don't Show Again" saves a regular
        // file in its place, never writing through it.
        QFETCH(QString, kind);
        const QString path = updater::preferencesFile(QStringLiteral("vantrell"));
        QVERIFY(testfiles::makeUnusable(path, kind));
        serveFeed(
            feed({{"version", "1.2.3"}, {"notification_title", "Sale"}, {"notification_message", "Now"}}));
        // Alternate is "Don't Show Again", which makes the check save its preferences and so
        // forces a write to the path that holds the unusable file.
        rec_->answer = updater::DialogButton::Alternate;
        auto sp = check(false);
        QVERIFY(sp->SparkPlugPreferences.contains(QStringLiteral("ignored_notification_signature")));
        // Just the new signature: nothing was taken over from what lay at that path.
        QCOMPARE(sp->SparkPlugPreferences.size(), 1);
        QCOMPARE(rec_->dialogs.size(), 1);
        QVERIFY(rec_->lines().contains(kNoUpdate));
        const QFileInfo written(path);
        // isFile() follows links and is true for a link to a regular file, so the link has to be
        // ruled out separately.
        QVERIFY(written.isFile() && !written.isSymLink());
        QCOMPARE(stored().value(QStringLiteral("ignored_notification_signature")),
                 updater::noticeSignature(QStringLiteral("Sale"), QStringLiteral("Now")));
        QVERIFY(testfiles::devZeroIntact());
    }

    void menuCheckShowsNoNotice() {
        serveFeed(
            feed({{"version", "1.2.3"}, {"notification_title", "Sale"}, {"notification_message", "Now"}}));
        // The feed is the one that brings up a notice in the silent check of
        // unusablePreferenceFile(), so an empty list here is due to the menu and not to the feed.
        auto sp = check(true);
        QVERIFY(rec_->dialogs.isEmpty());
        QVERIFY(!rec_->lines().contains(kNoticeStarted));
    }

    void skippedVersion_data() {
        QTest::addColumn<bool>("allowSkip");
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("keyKept");
        QTest::addColumn<QString>("line");
        QTest::newRow("launch, skipped version")
            << true << false << "2.1.0" << false << true
            << "1005 update check completed. Update to version 2.1.0 available "
               "but skipped by user.";
        // Someone who asks from the menu sees the skipped version anyway, and the stored choice
        // survives, so the next check at launch stays quiet.
        QTest::newRow("menu, skipped version")
            << true << true << "2.1.0" << true << true << offerLine("2.1.0");
        // By number 2.1 and 2.1.0 might pass for the same version, but the skip compares text. 2.1
        // is offered, and the stored "2.1.0" is removed because it no longer applies.
        QTest::newRow("skip compares whole texts")
            << true << false << "2.1" << true << false << offerLine("2.1");
        QTest::newRow("another version") << true << false << "2.1.1" << true << false << offerLine("2.1.1");
        // With skipping switched off, a stored version neither holds back the offer nor stays
        // stored, even when it is the very version offered.
        QTest::newRow("skipping not allowed")
            << false << false << "2.1.0" << true << false << offerLine("2.1.0");
        // 1.0.0 is older than 1.2.3, so the check ends before the skipped version matters and the
        // key stays, although skipping is not allowed here.
        QTest::newRow("no update keeps the key") << false << true << "1.0.0" << false << true << kNoUpdate;
    }

    void skippedVersion() {
        QFETCH(bool, allowSkip);
        QFETCH(bool, interactive);
        QFETCH(QString, offered);
        QFETCH(bool, shown);
        QFETCH(bool, keyKept);
        // The stored choice is 2.1.0 in every row; the rows vary the offered version and the two
        // switches around it.
        store({{"skipped_version", "2.1.0"}});
        serveFeed(feed({{"version", offered}}));
        auto sp = check(interactive, allowSkip);
        QFETCH(QString, line);
        QVERIFY2(rec_->lines().contains(line), qPrintable(rec_->lines().join('\n')));
        QCOMPARE(SparkPlugDialog::existing() != nullptr, shown);
        QCOMPARE(stored().contains(QStringLiteral("skipped_version")), keyKept);
    }

    void programSettings() {
        // The checks this program starts: no skipping, the offer installs in place only where the
        // user may replace the install (here no folder install: the web page instead).
        serveFeed(feed({{"version", "2.0.0"}, {"webpage", "https://www.dravelle.com/vantrell"}}));
        // CheckUpdate() makes its own SparkPlug and returns nothing the test uses, so the settings
        // are read back through the dialog's CalledFrom.
        GlobalFunctions::CheckUpdate(false);
        QTRY_VERIFY_WITH_TIMEOUT(SparkPlugDialog::existing(), testwaits::kWorkMs);
        SparkPlugDialog* d = SparkPlugDialog::existing();
        QVERIFY(!d->CalledFrom->AllowVersionSkip);
        // isHidden() tells whether the button itself was hidden and does not depend on whether the
        // dialog is on screen, as isVisible() would.
        QVERIFY(d->pbSkipThisVersion()->isHidden());
        QCOMPARE(d->pbInstallUpdate()->text(), QStringLiteral("More information"));
        QCOMPARE(d->pbRemindMeLater()->text(), QStringLiteral("Remind Me Later"));
        QTest::mouseClick(d->pbInstallUpdate(), Qt::LeftButton);
        QCOMPARE(rec_->openedUrls, QStringList{"https://www.dravelle.com/vantrell"});
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugDialog::existing(), testwaits::kWorkMs);
        QVERIFY(!SparkPlugProgress::existing());

        // The shell's hook starts the same check.
        const auto previous = AppHooks::setCheckUpdateHook({});
        // The hook was emptied just before, so the progress window that follows shows that
        // installCheckUpdate() has put the updater's check in place.
        updater::installCheckUpdate();
        AppHooks::CheckUpdate(true);
        QVERIFY(SparkPlugProgress::existing());
        QTRY_VERIFY_WITH_TIMEOUT(SparkPlugDialog::existing(), testwaits::kWorkMs);
        // The hook is shared by the whole program, so the one found at the start is put back for
        // the tests that follow.
        AppHooks::setCheckUpdateHook(previous);
    }

    void cancelWhileChecking() {
        // The 5 makes the server stop after the first bytes and hold the connection open. The
        // check then stays unfinished for as long as the test needs.
        server_.set(QStringLiteral("/slow"),
                    LocalHttpServer::Response{200, feed({{"version", "2.0.0"}}), {}, 5});
        updater::environment().appCastURL = server_.url(QStringLiteral("/slow")).toString();
        GlobalFunctions::CheckUpdate(true);
        SparkPlugProgress* w = SparkPlugProgress::existing();
        QVERIFY(w);
        QCOMPARE(w->DisplayMode(), 0);
        QCOMPARE(w->lblSubtitle()->text(), QStringLiteral("Checking for updates..."));
        QCOMPARE(w->pbCancel()->text(), QStringLiteral("Cancel"));
        // A progress bar whose minimum and maximum are both 0 shows a busy indicator, which fits a
        // step of unknown length.
        QCOMPARE(w->pbProgress()->maximum(), 0);
        // Waits until the server is holding back its answer, so the cancel below hits a transfer
        // under way and not one that has yet to connect.
        QTRY_COMPARE_WITH_TIMEOUT(server_.stalled(), 1, testwaits::kWorkMs);
        QSignalSpy cancelled(const_cast<SparkPlug*>(w->calledFrom()), &SparkPlug::CheckCancelled);

        // A second check from the menu while this one runs leaves its window alone.
        const SparkPlug* first = w->calledFrom();
        GlobalFunctions::CheckUpdate(true);
        QCOMPARE(SparkPlugProgress::existing(), w);
        QCOMPARE(w->calledFrom(), first);
        // The same window and the same SparkPlug could still hide a second check behind them; a
        // single start line in the log rules that out.
        QCOMPARE(rec_->lines().count(kStarted), 1);

        QTest::mouseClick(w->pbCancel(), Qt::LeftButton);
        // Compared right after the click without waiting: the signal has to come from the click
        // itself, while the window and the connection may take longer to go.
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(rec_->logged(1005, QStringLiteral("update check cancelled by user.")));
        QTRY_VERIFY_WITH_TIMEOUT(!SparkPlugProgress::existing(), testwaits::kWorkMs);
        QTRY_COMPARE_WITH_TIMEOUT(server_.stalled(), 0, testwaits::kWorkMs); // the connection was closed
        QTest::qWait(50); // for a box or dialog that must not come
        QVERIFY(rec_->boxes.isEmpty());
        QVERIFY(!SparkPlugDialog::existing());
    }

    void outcomes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("line"); // empty: none
        QTest::addColumn<QString>("box");  // empty: none
        // Whether the progress window, opened by outcomes() beforehand, is gone afterwards. The
        // failures and the cancelled installation close it; the other outcomes leave it open.
        QTest::addColumn<bool>("closes");
        // An error box is put together as err, the step that failed, then more: "An error occurred
        // while " + "installing the update." + the request to contact the developer.
        const QString more = QStringLiteral("\nPlease contact the developer. Thank you.");
        const QString err = QStringLiteral("An error occurred\n\nAn error occurred while ");
        QTest::newRow("download cancelled") << "DownloadCancelled"
                                            << "1005 update download cancelled by user."
                                            << "" << false;
        QTest::newRow("skip") << "SkipVersionButtonClicked"
                              << "1005 update skipped by user."
                              << "" << false;
        QTest::newRow("remind me later") << "RemindMeLaterButtonClicked"
                                         << "1005 update ignored by user."
                                         << "" << false;
        // No line and no box: for this outcome the test can see only the signal and the window
        // that stays open.
        QTest::newRow("install update") << "InstallUpdateButtonClicked"
                                        << ""
                                        << "" << false;
        QTest::newRow("more information") << "MoreInformationButtonClicked"
                                          << ""
                                          << "" << false;
        QTest::newRow("download started") << "DownloadStarted"
                                          << "1005 update download started."
                                          << "" << false;
        QTest::newRow("download failed") << "DownloadFailed"
                                         << "" << err + "downloading the update." + more << true;
        QTest::newRow("download complete") << "DownloadComplete"
                                           << "1005 update download completed."
                                           << "" << false;
        QTest::newRow("installation failed") << "InstallationFailed"
                                             << "" << err + "installing the update." + more << true;
        QTest::newRow("installation started") << "InstallationStarted"
                                              << "1005 update installation started."
                                              << "" << false;
        QTest::newRow("extract started") << "ExtractStarted"
                                         << "1005 update extraction started."
                                         << "" << false;
        QTest::newRow("extract complete") << "ExtractComplete"
                                          << "1005 update extraction completed."
                                          << "" << false;
        QTest::newRow("extract failed") << "ExtractFailed"
                                        << "" << err + "extracting the update." + more << true;
        QTest::newRow("invalid signature")
            << "InvalidSignature"
            << "1003 update signature check failed. Expected  but got abc."
            << err + "extracting the update. The calculated signature and the expected signature differ." +
                   more
            << true;
        QTest::newRow("installation cancelled") << "InstallationCancelled"
                                                << "1005 update installation cancelled. Authorization failed."
                                                << "Installation cancelled\n\nThe installation of the update "
                                                   "has been cancelled because you did not "
                                                   "identify yourself as a user with administrator rights."
                                                << true;
        // Logs the same line as "remind me later". What sets it apart is the quit code 0 that
        // outcomes() expects from the hook.
        QTest::newRow("quit") << "QuitButtonClicked"
                              << "1005 update ignored by user."
                              << "" << false;
    }

    void outcomes() {
        QFETCH(QString, outcome);
        QFETCH(QString, line);
        QFETCH(QString, box);
        QFETCH(bool, closes);
        auto sp = SparkPlug::create();
        // NewestVersion is what the skip outcome has to store as the skipped version, checked at
        // the end.
        sp->ApplicationInfo = {{"NewestVersion", "2.0.0"}, {"Signature", ""}};
        // The window must be open before the outcome is reported, or the comparison with "closes"
        // could not tell a closed window from one that never was.
        QVERIFY(SparkPlugProgress::instance()->ShowWithMode(0, sp));
        // Creating the object has already logged its initialization lines; they are dropped so
        // that the comparison sees the outcome's line alone.
        rec_->log.clear();
        QList<int> quits;
        // Takes the place of really quitting, which would end the test run, and keeps the exit
        // codes for the comparison below.
        const auto previousQuit = AppHooks::setQuitHook([&](int code) { quits << code; });
        // The signal of the outcome's name, whatever its arguments.
        counted_ = 0;
        // Signals are found by name at run time because their argument lists differ. Starting at
        // methodOffset() skips those inherited from QObject. A slot without arguments may be
        // connected to any signal, so count() serves them all.
        const QMetaObject* mo = sp->metaObject();
        for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
            if (mo->method(i).methodType() == QMetaMethod::Signal &&
                mo->method(i).name() == outcome.toLatin1())
                connect(sp.get(), mo->method(i), this,
                        metaObject()->method(metaObject()->indexOfSlot("count()")));
        // The keys must match both the outcome column and the names of the signals. The connection
        // above finds nothing for a misspelt name, and at() throws for one that is not in the map.
        const std::map<QString, std::function<void()>> calls{
            {"DownloadCancelled", [&] { sp->DownloadCancelledMethod(); }},
            {"SkipVersionButtonClicked", [&] { sp->SkipVersionButtonClickedMethod(); }},
            {"RemindMeLaterButtonClicked", [&] { sp->RemindMeLaterButtonClickedMethod(); }},
            {"InstallUpdateButtonClicked", [&] { sp->InstallUpdateButtonClickedMethod(); }},
            {"MoreInformationButtonClicked", [&] { sp->MoreInformationButtonClickedMethod(); }},
            {"DownloadStarted", [&] { sp->DownloadStartedMethod(); }},
            {"DownloadFailed", [&] { sp->DownloadFailedMethod("Socket error code 5."); }},
            {"DownloadComplete", [&] { sp->DownloadCompleteMethod(); }},
            {"InstallationFailed", [&] { sp->InstallationFailedMethod("x"); }},
            {"InstallationStarted", [&] { sp->InstallationStartedMethod(); }},
            {"ExtractStarted", [&] { sp->ExtractStartedMethod(); }},
            {"ExtractComplete", [&] { sp->ExtractCompleteMethod(); }},
            {"ExtractFailed", [&] { sp->ExtractFailedMethod("x"); }},
            {"InvalidSignature", [&] { sp->InvalidSignatureMethod("abc", ""); }},
            {"InstallationCancelled", [&] { sp->InstallationCancelledMethod(); }},
            {"QuitButtonClicked", [&] { sp->QuitButtonClickedMethod(); }},
        };
        calls.at(outcome)();
        // Put back before the comparisons, since a failing one returns at once and would leave the
        // shared hook pointing at the local list.
        AppHooks::setQuitHook(previousQuit);
        // Each method must emit the signal of its name exactly once; 0 would also mean that no
        // signal of that name was found.
        QCOMPARE(counted_, 1);
        QCOMPARE(rec_->lines(), line.isEmpty() ? QStringList() : QStringList{line});
        QCOMPARE(rec_->boxes, box.isEmpty() ? QStringList() : QStringList{box});
        QCOMPARE(SparkPlugProgress::existing() == nullptr, closes);
        // Only quitting may reach the quit hook, with code 0; for every other outcome the list
        // stays empty.
        QCOMPARE(quits, outcome == QLatin1String("QuitButtonClicked") ? QList<int>{0} : QList<int>());
        if (outcome == QLatin1String("SkipVersionButtonClicked"))
            QCOMPARE(stored().value(QStringLiteral("skipped_version")), QStringLiteral("2.0.0"));
    }

public Q_SLOTS:
    // Public on purpose: Qt Test runs private slots as tests and would call this one too.
    // outcomes() looks it up by the text "count()", which has to change along with the name.
    void count() { ++counted_; }

private:
    // Set to 0 at the start of each outcomes() row, because one TestCheck object serves all rows.
    int counted_ = 0;
};

// With the widgets module in use this main creates a QApplication, which the windows need. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestCheck)
#include "test_check.moc"
