// The settings text layout, the preference file and its reader's fallbacks.
#include "BatchTestUtil.h"
#include "batch/PreferenceFile.h"
#include "batch/SettingsText.h"

#include <QtTest>

using namespace batch;

namespace {
// One key line as the writer lays it out.
QString keyLine(const QString& name, const QString& value) {
    // The value stands inside the key element after a blank, and the <false/> that follows is the
    // same for any value. keyLine("Window_Width", "846") gives <key>Window_Width 846</key>, a
    // carriage return, a blank, <false/> and another carriage return.
    return "<key>" + name + " " + value + "</key>\r <false/>\r";
}
// The main window's designed size at top 22, left 100.
Preferences designedFrame() {
    // The switches keep their defaults; tests turn on only those they need.
    Preferences p;
    p.Height = 472;
    p.Width = 846;
    p.Top = 22;
    p.Left = 100;
    return p;
}
} // namespace

// Three layers are tested: the text layout with its escaping, the parser on texts built by hand,
// and the file on disk. The parser tests need no file, and the file tests start without one.
class TestSettingsFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each test and each data row begins with no preference file, so what is read or counted later
    // was written by that test.
    void init() { QFile::remove(preferenceFilePath()); }

    void headerIs177BytesWithItsCarriageReturn() {
        // No key is added, so the bytes are the header followed directly by the closing lines.
        settingstext::Writer w(false);
        const QByteArray bytes = w.bytes();
        // Index 176 is the 177th byte: 176 bytes of header text and the carriage return that ends
        // it.
        QCOMPARE(bytes.indexOf('\r'), 176);
        QVERIFY(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE plist PUBLIC"));
        QVERIFY(bytes.left(177).endsWith("<plist version=\"1.0\"><dict>\r"));
        QCOMPARE(bytes.mid(177), QByteArray("</dict>\r</plist>\r\n"));
    }

    void preferenceFileByteForByte() {
        Preferences p = designedFrame();
        p.PrefOpenInFinder = true;
        p.PrefKeepOriginalData = true;
        QVERIFY(writePreferenceFile(p));
        // The path has to follow the environment's configuration folder, which lets a test run use
        // a folder of its own.
        QVERIFY(preferenceFilePath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME") + "/"));
        QVERIFY(preferenceFilePath().endsWith("/com.korvane.vantrell.plist"));
        const QByteArray written = batchtest::readAll(preferenceFilePath());
        QCOMPARE(written, batchtest::readAll(batchtest::dataFile("prefs_472x846_at_22_100.plist")));
        // One carriage return ends the header, eight keys (four for the frame, four switches) have
        // two each, and the closing lines have two: 1 + 16 + 2 = 19.
        QCOMPARE(written.count('\r'), 19);
        // Nothing of a failed write is left next to it.
        QCOMPARE(QDir(QFileInfo(preferenceFilePath()).path()).entryList(QDir::Files).size(), 1);
    }

    void failedWriteKeepsTheOldFile() {
        Preferences p;
        p.Height = 472;
        QVERIFY(writePreferenceFile(p));
        // Kept as bytes to compare with after the failure; the height of 600 must not show up in
        // the file.
        const QByteArray old = batchtest::readAll(preferenceFilePath());
        p.Height = 600;
        // Starts as true so that only the call itself can turn it to false.
        bool written = true;
        {
            // The header alone takes 177 bytes, so a limit of 100 stops the write partway. The
            // inner block ends the limit before anything else is done with files.
            batchtest::FileSizeLimit limit(100);
            written = writePreferenceFile(p);
        }
        QVERIFY(!written);
        // The old content survives whole, so the new text can't have been written over it in
        // place.
        QCOMPARE(batchtest::readAll(preferenceFilePath()), old);
        // Hidden files count too, so a leftover temporary file with a leading dot would also be
        // noticed.
        QCOMPARE(QDir(QFileInfo(preferenceFilePath()).path()).entryList(QDir::Files | QDir::Hidden).size(),
                 1);
    }

    // The writer puts down what it is given. It is the reader that replaces negative positions, so
    // -20 in the file is read back as 50.
    void negativeValuesAreWrittenWithTheirSign() {
        Preferences p;
        p.Top = -20;
        p.Left = -300;
        const QString text = QString::fromUtf8(preferenceText(p));
        QVERIFY(text.contains("<key>Window_Pos_Top -20</key>\r"));
        QVERIFY(text.contains("<key>Window_Pos_Left -300</key>\r"));
    }

    // The reader searches forward for each name, starting where the one before was found. That
    // explains the rows on order below: a key that stands too early is passed over and counts as
    // not set. -1 can mark "not set" because a real negative position is replaced and never comes
    // out of the parser.
    void readerFallbacks_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("height"); // -1: not set
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<QString>("switches"); // sound, finder, trash, keep as 1/0

        // The keys in the order the reader looks for them: height, width, top, left, and then the
        // switches.
        const QString frame = keyLine("Window_Height", "600") + keyLine("Window_Width", "846") +
                              keyLine("Window_Pos_Top", "22") + keyLine("Window_Pos_Left", "100");
        const QString on = keyLine("PrefSoundWhenFinished", "1") + keyLine("PrefOpenInFinder", "0") +
                           keyLine("PrefMovetotrash", "1") + keyLine("PrefKeepOriginalData", "1");
        // Sound on, finder off, trash on, keep on gives "1011".
        QTest::newRow("as written") << frame + on << 600 << 846 << 22 << 100 << "1011";
        // 200 is the highest size that is replaced; the next row shows 201 being kept. Height and
        // width have different replacements.
        QTest::newRow("height 200 takes 445, width 150 takes 898")
            << keyLine("Window_Height", "200") + keyLine("Window_Width", "150") << 445 << 898 << -1 << -1
            << "0000";
        QTest::newRow("height 201 and width 201 are kept")
            << keyLine("Window_Height", "201") + keyLine("Window_Width", "201") << 201 << 201 << -1 << -1
            << "0000";
        QTest::newRow("top 0 takes 50, left 0 takes 1")
            << keyLine("Window_Pos_Top", "0") + keyLine("Window_Pos_Left", "0") << -1 << -1 << 50 << 1
            << "0000";
        QTest::newRow("negative top and left")
            << keyLine("Window_Pos_Top", "-20") + keyLine("Window_Pos_Left", "-300") << -1 << -1 << 50 << 1
            << "0000";
        // Text that is no number becomes 0, and 0 falls under the rule for sizes up to 200, hence
        // 445.
        QTest::newRow("letters count as 0")
            << keyLine("Window_Height", "tall") << 445 << -1 << -1 << -1 << "0000";
        // 480.9 gives 480, where rounding would give 481.
        QTest::newRow("a fraction is cut")
            << keyLine("Window_Height", "480.9") << 480 << -1 << -1 << -1 << "0000";
        // 2147483647 is the largest 32-bit int; without the clamp the value could wrap to a
        // negative width.
        QTest::newRow("beyond 32 bits is clamped")
            << keyLine("Window_Width", "99999999999") << -1 << 2147483647 << -1 << -1 << "0000";
        QTest::newRow("empty file") << QString() << -1 << -1 << -1 << -1 << "0000";
        // A missing key doesn't end the search: top and left are still found after it.
        QTest::newRow("no width key") << keyLine("Window_Height", "600") + keyLine("Window_Pos_Top", "22") +
                                             keyLine("Window_Pos_Left", "100")
                                      << 600 << -1 << 22 << 100 << "0000";
        // The search for the switches begins behind the window keys, so switches placed before
        // them all read as off.
        QTest::newRow("switches before the frame are not seen")
            << on + frame << 600 << 846 << 22 << 100 << "0000";
        // The height is found behind the width. The search for the width then goes on from there
        // and finds nothing.
        QTest::newRow("a window key before an earlier-found one is not seen")
            << keyLine("Window_Width", "846") + keyLine("Window_Height", "600") << 600 << -1 << -1 << -1
            << "0000";
        // The name counts even without its tags, as the reader looks for plain text and doesn't
        // parse XML.
        QTest::newRow("trash 1 after the last window key")
            << keyLine("Window_Pos_Left", "100") + "PrefMovetotrash 1" << -1 << -1 << -1 << 100 << "0010";
        QTest::newRow("trash 0") << keyLine("Window_Pos_Left", "100") + keyLine("PrefMovetotrash", "0") << -1
                                 << -1 << -1 << 100 << "0000";
        // The value runs on into the closing lines that the test adds, "333</dict>...", and the
        // number ends at the first character that is no digit.
        QTest::newRow("a value without </key is the rest of the text")
            << QString("<key>Window_Height 333") << 333 << -1 << -1 << -1 << "0000";
    }

    void readerFallbacks() {
        QFETCH(QString, body);
        QFETCH(int, height);
        QFETCH(int, width);
        QFETCH(int, top);
        QFETCH(int, left);
        QFETCH(QString, switches);
        // The same frame of header and closing lines that the writer produces, with only the body
        // differing from row to row.
        const LoadedPreferences p =
            parsePreferences(settingstext::header() + "\r" + body + "</dict>\r</plist>\r\n");
        QCOMPARE(p.Height.value_or(-1), height);
        QCOMPARE(p.Width.value_or(-1), width);
        QCOMPARE(p.Top.value_or(-1), top);
        QCOMPARE(p.Left.value_or(-1), left);
        // Sizes and positions can be unset, but a switch can't: a missing one reads as 0.
        const QString got = QString("%1%2%3%4")
                                .arg(int(p.PrefSoundWhenFinished))
                                .arg(int(p.PrefOpenInFinder))
                                .arg(int(p.PrefMovetotrash))
                                .arg(int(p.PrefKeepOriginalData));
        QCOMPARE(got, switches);
    }

    void writtenFileReadsBack() {
        Preferences p = designedFrame();
        p.PrefMovetotrash = true;
        QVERIFY(writePreferenceFile(p));
        const std::optional<LoadedPreferences> back = readPreferenceFile();
        // Leaves the test when nothing was read, so the dereferences below have a value to work
        // on.
        QVERIFY(back);
        QCOMPARE(*back->Height, 472);
        QCOMPARE(*back->Width, 846);
        QCOMPARE(*back->Top, 22);
        QCOMPARE(*back->Left, 100);
        QVERIFY(back->PrefMovetotrash);
        QVERIFY(!back->PrefOpenInFinder);
    }

    // No file gives no result at all, unlike the empty body above, which gives a result with
    // nothing set.
    void missingFileReadsNothing() { QVERIFY(!readPreferenceFile()); }

    // Only what would break the layout is escaped: line ends, "<", and an ampersand that would
    // later be taken for the start of an escape. Other text stays readable in the file.
    void escapeRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("unchanged"); // written as it stands
        QTest::newRow("plain") << "1200" << true;
        QTest::newRow("blanks and ampersand") << " Black & White " << true;
        QTest::newRow("non-ASCII") << "Größe 90°" << true;
        QTest::newRow("carriage return") << "a\rb" << false;
        QTest::newRow("line feed") << "a\nb" << false;
        // Unescaped, this would end the value after the x.
        QTest::newRow("end of a key inside") << "x</key>y" << false;
        QTest::newRow("a lone <") << "a<b" << false;
        // Must be changed although it holds no "<": left as it is, unescaping would turn it into a
        // real "<" and a carriage return.
        QTest::newRow("looks escaped") << "&lt;&#13;" << false;
        // Unescaping has to undo exactly one level; a second pass would give "&lt;" instead of the
        // original.
        QTest::newRow("looks escaped twice") << "&amp;lt;" << false;
        QTest::newRow("ampersand at the end") << "a&" << true;
    }

    void escapeRoundTrip() {
        QFETCH(QString, value);
        QFETCH(bool, unchanged);
        const QString written = settingstext::escape(value);
        QCOMPARE(written == value, unchanged);
        // Holds for the unchanged rows as well: whatever is written can neither end a key nor
        // break a line.
        QVERIFY(!written.contains('<') && !written.contains('\r') && !written.contains('\n'));
        QCOMPARE(settingstext::unescape(written), value);
    }
};

// No widgets are used, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettingsFiles)
#include "test_settingsfiles.moc"
