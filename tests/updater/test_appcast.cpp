// The feed, versions, the notice signature, the preference file and the address rules, as pure
// functions.
#include "updater/AppCast.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterPreferences.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using updater::Info;

// Checks the updater's rules that need no network or window by handing them literal texts and
// comparing what comes back. Most slots come in pairs: Qt Test calls the slot ending in _data
// first to fill a table, then runs its partner once per row, which fetches the columns by name.
// The feed tests follow a text from marker search to chosen values, while the others cover version
// order, notice digests, preference lines and addresses. Two tests change process-wide state, the
// XDG_CONFIG_HOME variable and the plain-loopback switch, and put it back at their end.
class TestAppCast : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void feed_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason"); // empty: accepted
        QTest::addColumn<QString>("newest");
        QTest::addColumn<QString>("download");
        QTest::addColumn<QString>("title");

        // The feed must be a whole XML document: every row but the refused ones ends as one does.
        const QByteArray end = "</application></sparkplug>";
        // Opens the application element without closing it, so that a row can add further elements
        // before appending end, which closes both levels.
        const QByteArray intel = "<application><name>Vantrell</name><intel_version>2.1.0</intel_version>"
                                 "<intel_download>https://x/v.zip</intel_download>"
                                 "<intel_notification_title>Hi</intel_notification_title>";
        QTest::newRow("intel values") << "<sparkplug>" + intel + end << ""
                                      << "2.1.0"
                                      << "https://x/v.zip"
                                      << "Hi";
        // XML names are case-sensitive, so this row writes its own closing tag in capitals; with
        // end the document would not be well formed.
        QTest::newRow("start marker in capitals") << "<SPARKPLUG>" + intel + "</application></SPARKPLUG>"
                                                  << ""
                                                  << "2.1.0"
                                                  << "https://x/v.zip"
                                                  << "Hi";
        QTest::newRow("blank line before the marker")
            << "\n<sparkplug>" + intel << updater::kInvalidAppCastReason << ""
            << ""
            << "";
        QTest::newRow("byte-order mark")
            << "\xEF\xBB\xBF<sparkplug>" + intel << updater::kInvalidAppCastReason << ""
            << ""
            << "";
        QTest::newRow("xml declaration")
            << "<?xml version=\"1.0\"?><sparkplug>" + intel << updater::kInvalidAppCastReason << ""
            << ""
            << "";
        // Well-formed XML with the wrong root is an invalid feed, which is a different reason from
        // a proper feed without a matching block.
        QTest::newRow("error page") << QByteArray("<html>404</html>") << updater::kInvalidAppCastReason << ""
                                    << ""
                                    << "";
        QTest::newRow("no block") << QByteArray("<sparkplug></sparkplug>") << updater::kNoAppCastReason << ""
                                  << ""
                                  << "";
        // A block for another program counts the same as no block at all, even though its version
        // is high.
        QTest::newRow("other program only")
            << QByteArray("<sparkplug><application><name>Other</name><intel_version>9</intel_version>") + end
            << updater::kNoAppCastReason << ""
            << ""
            << "";
        // The name is compared untrimmed: the trailing blank makes it differ from the requested
        // name.
        QTest::newRow("name with a blank inside the markers")
            << QByteArray("<sparkplug><application><name>Vantrell </name><intel_version>9</intel_version>") +
                   end
            << updater::kNoAppCastReason << ""
            << ""
            << "";
        // feed() asks for "vantrell" in small letters, so this row and those spelled "Vantrell"
        // both depend on a comparison that ignores case.
        QTest::newRow("name in capitals matches")
            << QByteArray("<sparkplug><application><name>VANTRELL</name><intel_version>9</intel_version>") +
                   end
            << ""
            << "9"
            << ""
            << "";
        // Position decides, not version: 1.5 is taken although the second block offers 7.0.
        QTest::newRow("first of two blocks wins")
            << QByteArray(
                   "<sparkplug><application><name>Vantrell</name><intel_version>1.5</intel_version>"
                   "</application><application><name>Vantrell</name><intel_version>7.0</intel_version>") +
                   end
            << ""
            << "1.5"
            << ""
            << "";
        // The version alone decides which set of values is used. With it empty the whole universal
        // set applies, so the download is ub.zip although an Intel download is present.
        QTest::newRow("empty intel version takes the universal values")
            << QByteArray("<sparkplug><application><name>Vantrell</name><intel_version></intel_version>"
                          "<ub_version>3.0</ub_version><ub_download>https://x/ub.zip</ub_download>"
                          "<intel_download>https://x/intel.zip</intel_download>") +
                   end
            << ""
            << "3.0"
            << "https://x/ub.zip"
            << "";
        // The reverse case: once the Intel version is filled, a missing Intel download stays empty
        // and is not borrowed from the universal values. Mixing the sets could pair a version with
        // another build's archive.
        QTest::newRow("intel version without intel download stays intel")
            << QByteArray("<sparkplug><application><name>Vantrell</name><intel_version>3.0</intel_version>"
                          "<ub_download>https://x/ub.zip</ub_download>") +
                   end
            << ""
            << "3.0"
            << ""
            << "";
        // The block is found by name but holds neither an Intel nor a universal version, hence a
        // reason of its own.
        QTest::newRow("ppc values only")
            << QByteArray("<sparkplug><application><name>Vantrell</name><ppc_version>3.0</ppc_version>") + end
            << updater::kNoPlatformReason << ""
            << ""
            << "";
        QTest::newRow("element given twice gives the first")
            << QByteArray("<sparkplug><application><name>Vantrell</name><intel_version>1</intel_version>"
                          "<intel_version>2</intel_version>") +
                   end
            << ""
            << "1"
            << ""
            << "";
        // XML lets an end tag hold a blank: the marker is not found there.
        QTest::newRow("missing closing marker runs to the next opening one")
            << QByteArray("<sparkplug><application><name>Vantrell</name><intel_version>4.0</intel_version >"
                          "</application></sparkplug>")
            << ""
            << "4.0</intel_version ></application></sparkplug>"
            << ""
            << "";
        // Values are cut from the raw text, so the XML reader's decoding does not reach them and
        // &amp; is still five characters in the address.
        QTest::newRow("entity stays as written")
            << QByteArray("<sparkplug><application><name>Vantrell</name><intel_version>1</intel_version>"
                          "<intel_download>https://x/?a=1&amp;b=2</intel_download>") +
                   end
            << ""
            << "1"
            << "https://x/?a=1&amp;b=2"
            << "";
        // The blank and the line break around 2.0 must survive; a caller that wants a clean value
        // has to trim it itself.
        QTest::newRow("values are not trimmed")
            << QByteArray(
                   "<sparkplug><application><name>Vantrell</name><intel_version> 2.0\n</intel_version>") +
                   end
            << ""
            << " 2.0\n"
            << ""
            << "";
        // What the XML reader cannot read to its end is refused: a feed cut where its address's
        // port begins, one cut between two elements, text after its end, a bare ampersand.
        const QByteArray whole = "<sparkplug>" + intel + "<intel_download>https://127.0.0.1:8443/u.zip" +
                                 "</intel_download>" + end;
        QTest::newRow("cut inside a value")
            << whole.left(whole.indexOf(":8443") + 3) << updater::kInvalidAppCastReason << ""
            << ""
            << "";
        // Here each value is complete and only the two closing tags are gone, yet the feed is
        // still refused.
        QTest::newRow("cut before its end")
            << whole.left(whole.indexOf("</application>")) << updater::kInvalidAppCastReason << ""
            << ""
            << "";
        QTest::newRow("text after its end") << whole + "<sparkplug>" << updater::kInvalidAppCastReason << ""
                                            << ""
                                            << "";
        // Unlike &amp; in the accepted row above, "&b=2" is no entity reference, so the document
        // is not well formed.
        QTest::newRow("bare ampersand")
            << QByteArray("<sparkplug><application><name>Vantrell</name><intel_version>1</intel_version>"
                          "<intel_download>https://x/?a=1&b=2</intel_download>") +
                   end
            << updater::kInvalidAppCastReason << ""
            << ""
            << "";
    }

    // Reads each row as a program named "vantrell" running 2.0.3 would. An empty expected reason
    // means acceptance, so ok and reason must agree in both directions.
    void feed() {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        const updater::FeedResult r = updater::readAppCast(content, QStringLiteral("vantrell"), 2, 0, 3);
        QCOMPARE(r.reason, reason);
        QCOMPARE(r.ok, reason.isEmpty());
        // Refused rows stop here; their last three columns are only fillers and are not compared.
        if (!r.ok) return;
        // An accepted feed is reduced to ten entries: the values of the chosen platform plus data
        // such as the running version, which is joined from the three numbers passed in.
        QCOMPARE(r.applicationInfo.size(), 10);
        QCOMPARE(r.applicationInfo.value("CurrentVersion"), QStringLiteral("2.0.3"));
        QTEST(r.applicationInfo.value("NewestVersion"), "newest");
        QTEST(r.applicationInfo.value("DownloadURL"), "download");
        QTEST(r.applicationInfo.value("NotificationTitle"), "title");
    }

    // The table for a block has a fixed set of 25 keys, whatever elements the block holds. Two
    // elements are given here and the remaining keys must exist with empty values.
    void blockTable() {
        const Info t = updater::GetApplicationInfo("<name>A</name><ppc_signature>abc</ppc_signature>");
        QCOMPARE(t.size(), 25);
        QCOMPARE(t.value("Name"), QStringLiteral("A"));
        QCOMPARE(t.value("PPCSignature"), QStringLiteral("abc"));
        // Both halves are needed: an empty value alone would not show that the key is there.
        QVERIFY(t.contains("UBNotificationURL") && t.value("UBNotificationURL").isEmpty());
        // A feed refused for want of a platform keeps the block's table.
        const updater::FeedResult r =
            updater::readAppCast("<sparkplug><application><name>A</name><ppc_version>1</ppc_version>"
                                 "</application></sparkplug>",
                                 QStringLiteral("A"), 1, 0, 0);
        // The size tells the two tables apart: 25 is the unreduced block, 10 an accepted result.
        // Without a platform there is nothing to reduce it to.
        QCOMPARE(r.applicationInfo.size(), 25);
    }

    void versions_data() {
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        // A missing field counts as 0, so both sides read as 2.1.0 and an equal version is not
        // newer.
        QTest::newRow("2.1 against 2.1.0") << "2.1"
                                           << "2.1.0" << false;
        QTest::newRow("fourth field ignored") << "2.1.0.7"
                                              << "2.1.0" << false;
        // Compared as text, "10" would sort before "9" and the update would be missed.
        QTest::newRow("numbers, not text") << "2.10.0"
                                           << "2.9.0" << true;
        QTest::newRow("major alone") << "3"
                                     << "2.9.9" << true;
        // The first field does not start with a digit and counts as 0, so the offer reads as
        // 0.1.0, below 1.0.0.
        QTest::newRow("prefix counts as 0") << "release-2.1.0"
                                            << "1.0.0" << false;
        // The digits before the letter count: 1b3.0.1 reads as 1.0.1 and wins by its last field.
        // Were the first field 0, as in the row above, it would lose.
        QTest::newRow("digits then letters") << "1b3.0.1"
                                             << "1.0.0" << true;
        QTest::newRow("older") << "1.9.9"
                               << "2.0.0" << false;
        QTest::newRow("equal") << "2.0.3"
                               << "2.0.3" << false;
        QTest::newRow("bug number") << "2.0.4"
                                    << "2.0.3" << true;
        // Fields are weighed from the left, and a later one matters only when those before it are
        // equal.
        QTest::newRow("lower major wins over higher minor") << "1.99.0"
                                                            << "2.0.0" << false;
        QTest::newRow("empty") << ""
                               << "0.0.0" << false;
        // The field is far beyond 32 bits and must be held at a large value. The running version
        // is one below the largest 32-bit int, so an offer that fell to 0 or wrapped round to
        // 276447231 would compare as older.
        QTest::newRow("huge field held") << "99999999999999.0.0"
                                         << "2147483646.0.0" << true;
    }

    // The offered version goes first; swapping the arguments would ask whether the running one is
    // newer.
    void versions() {
        QFETCH(QString, offered);
        QFETCH(QString, running);
        QTEST(updater::isNewer(updater::parseVersion(offered), updater::parseVersion(running)), "newer");
    }

    void signatureAndName() {
        const QString sig = updater::noticeSignature(QStringLiteral("Title"), QStringLiteral("Message"));
        QCOMPARE(sig.size(), 32);
        // Title and message are hashed as one text with nothing between them, and the digest is
        // written in small hex digits. A change to either would alter the signature of a notice
        // whose words stayed the same.
        QCOMPARE(sig, QString::fromLatin1(
                          QCryptographicHash::hash("TitleMessage", QCryptographicHash::Md5).toHex()));
        QVERIFY(sig != updater::noticeSignature(QStringLiteral("Title"), QStringLiteral("Messagf")));
        // The folder and the suffix are dropped, while the letter case is kept, as the next check
        // shows.
        QCOMPARE(updater::applicationName(QStringLiteral("/opt/x/Vantrell.debug")),
                 QStringLiteral("Vantrell"));
        QCOMPARE(updater::applicationName(QStringLiteral("/opt/x/vantrell")), QStringLiteral("vantrell"));
    }

    void preferenceLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "<skipped_version>2.1.0</skipped_version>\n"
                               << "skipped_version"
                               << "2.1.0";
        // The value ends at the first > or </ after the key, whichever form comes, so such
        // characters cannot be part of a stored value.
        QTest::newRow("value cut at >") << "<k>a>b</k>"
                                        << "k"
                                        << "a";
        QTest::newRow("value cut at </") << "<k>a</b</k>"
                                         << "k"
                                         << "a";
        // A repeated key is overwritten by the later line; the empty line and the carriage return
        // leave no entry or stray character behind.
        QTest::newRow("later line wins") << "<k>1</k>\n\n<k>2</k>\r\n"
                                         << "k"
                                         << "2";
        // Without an opening < there is no key text, but the line is kept under the empty key
        // instead of being dropped.
        QTest::newRow("no < gives the empty key") << "plain>text"
                                                  << ""
                                                  << "text";
        QTest::newRow("closing name not compared") << "<k>v</other>"
                                                   << "k"
                                                   << "v";
    }

    // Requiring exactly one entry also proves that blank lines add none. The key is looked up
    // separately because it may be the empty string.
    void preferenceLines() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const updater::Preferences p = updater::parsePreferences(text);
        QCOMPARE(p.size(), 1);
        QVERIFY(p.contains(key));
        QTEST(p.value(key), "value");
    }

    void preferenceFile() {
        QTemporaryDir home;
        // Points the configuration folder at a temporary one, so the test neither reads nor
        // overwrites the preferences of whoever runs it.
        qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
        const QString path = updater::preferencesFile(QStringLiteral("Vantrell"));
        QCOMPARE(path, home.path() + QStringLiteral("/Vantrell_SparkPlug"));
        // No file: nothing read, nothing made.
        QVERIFY(updater::loadPreferences(QStringLiteral("Vantrell")).isEmpty());
        QVERIFY(!QFile::exists(path));

        // Holds an unrelated key and a non-ASCII letter: saving must carry both through unchanged,
        // not just the keys the updater uses.
        const updater::Preferences entries{
            {"skipped_version", "2.1.0"},
            {"ignored_notification_signature", "0123456789abcdef0123456789abcdef"},
            {"other", "kept ü"}};
        updater::savePreferences(QStringLiteral("Vantrell"), entries);
        QCOMPARE(updater::loadPreferences(QStringLiteral("Vantrell")), entries);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Reads the raw bytes because a round trip alone would pass with whatever format the save
        // and load functions agreed on.
        QVERIFY(f.readAll().contains("<skipped_version>2.1.0</skipped_version>\n"));
        f.close();

        // Saving replaces the former contents instead of merging with them: an empty set leaves no
        // bytes.
        updater::savePreferences(QStringLiteral("Vantrell"), {});
        QCOMPARE(QFileInfo(path).size(), 0);
        qunsetenv("XDG_CONFIG_HOME");
    }

    // Two rules are compared side by side. Fetching wants https, or http to this machine while the
    // switch is on; opening takes http and https whatever the host and the switch.
    void addresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopbackAllowed");
        QTest::addColumn<bool>("fetch");
        QTest::addColumn<bool>("open");
        QTest::newRow("https") << "https://www.dravelle.com/Vantrell.appcast" << false << true << true;
        // The switch is on here, yet http to another host may still not be fetched, so it loosens
        // the rule for loopback only.
        QTest::newRow("http elsewhere") << "http://www.dravelle.com/a" << true << false << true;
        QTest::newRow("http loopback, not allowed") << "http://127.0.0.1:8000/a" << false << false << true;
        QTest::newRow("http loopback in tests") << "http://127.0.0.1:8000/a" << true << true << true;
        QTest::newRow("http localhost in tests") << "http://localhost/a" << true << true << true;
        // From here on the switch is on in each row, so a refusal comes from the scheme, or the
        // lack of one, and not from the switch being off.
        QTest::newRow("ftp") << "ftp://www.dravelle.com/a" << true << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << true << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << true << false << false;
        QTest::newRow("no scheme") << "www.dravelle.com" << true << false << false;
        QTest::newRow("empty") << "" << true << false << false;
    }

    void addresses() {
        QFETCH(QString, url);
        QFETCH(bool, loopbackAllowed);
        updater::setAllowPlainLoopback(loopbackAllowed);
        QTEST(updater::isFetchAllowed(QUrl(url)), "fetch");
        QTEST(updater::isOpenAllowed(url), "open");
        // The switch outlives the slot, so it is turned off again before the next row or test.
        updater::setAllowPlainLoopback(false);
    }
};

// Runs the slots with a core application and no window system. The moc file is included below
// because a Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_GUILESS_MAIN(TestAppCast)
#include "test_appcast.moc"
