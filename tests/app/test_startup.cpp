// Start-up: the system-version gate, the Open event's flags and refusal, the catch of
// exceptions that escape an event handler, and the accepted file types.
#include "AppTestUtil.h"

#include "app/OSVersion.h"
#include "core/FileTypes1.h"

#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>

namespace {

// A widget whose click handler fails, and optionally fails again while the message is shown.
class Failing : public QWidget {
public:
    int presses = 0;
    void mousePressEvent(QMouseEvent*) override {
        // Counted before the throw, so a press that fails is still seen by the tests.
        ++presses;
        throw std::runtime_error("the picture went away");
    }
};

// Turns a fixed answer into a provider; nullopt plays the failed query. The lambda keeps its own
// copy of v, so it may outlive this call.
OSVersion::Provider fixed(std::optional<int> v) {
    return [v] { return v; };
}

} // namespace

// Feeds made-up system versions to the gate and the Open event, and failing events to the
// application object. Results are read from the returned decision, the global flags, the captured
// messages, the quit codes and the update-check hook.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Versions are written in hex with one digit for each later part: 0x1085 reads 10.8.5. The
    // rows pin the limits: 0x1070 is no longer refused but does not set the Lion flag, 0x1071
    // does, and the Mavericks flag is still off at 0x1085 and on at 0x1090.
    void gate_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("lion");
        QTest::addColumn<bool>("mavericks");
        QTest::newRow("10.6.8 is refused") << 0x1068 << true << false << false;
        QTest::newRow("10.7.0 runs, no flag (strictly above)") << 0x1070 << false << false << false;
        QTest::newRow("10.7.1") << 0x1071 << false << true << false;
        QTest::newRow("10.8.5") << 0x1085 << false << true << false;
        QTest::newRow("10.9.0") << 0x1090 << false << true << true;
        QTest::newRow("10.10 and later") << 0x1099 << false << true << true;
    }
    void gate() {
        QFETCH(int, version);
        const OSVersion::Decision d = OSVersion::gate(fixed(version));
        QTEST(d.refuse, "refuse");
        QTEST(d.setLion, "lion");
        QTEST(d.setMavericks, "mavericks");
    }

    void gateAsksAnewAndAFailedQueryDecidesNothing() {
        int calls = 0;
        const OSVersion::Decision none = OSVersion::gate([&] {
            ++calls;
            return std::optional<int>();
        });
        // One query for each of the three decisions. An empty answer makes all of them false, so a
        // failed query lets the program run.
        QCOMPARE(calls, 3);
        QVERIFY(!none.refuse && !none.setLion && !none.setMavericks);
        // Each decision takes its own answer.
        const QList<int> answers{0x1068, 0x1071, 0x1085};
        // No single version could give this mix: 0x1068 refuses, while 0x1071 and 0x1085 both lie
        // above the Lion limit and below the Mavericks one. The refusal therefore has to take the
        // first answer.
        int i = 0;
        const OSVersion::Decision mixed = OSVersion::gate([&] { return std::optional<int>(answers[i++]); });
        QVERIFY(mixed.refuse && mixed.setLion && !mixed.setMavericks);
        // Here every feature is there.
        const OSVersion::Decision host = OSVersion::gate(OSVersion::hostProvider());
        QVERIFY(!host.refuse && host.setLion && host.setMavericks);
    }

    void openEventRefusesAnOldSystem() {
        apptest::Messages box;
        // The list of codes is shared between tests and compared whole below, so it starts empty.
        apptest::quitCodes().clear();
        int checks = 0;
        const auto previous = AppHooks::setCheckUpdateHook([&](bool) { ++checks; });
        // The Open event never clears these flags, so they are reset by hand; otherwise values
        // from an earlier test would show up in the check below.
        GlobalProperties::IsOSLion = false;
        GlobalProperties::IsOSMavericks = false;
        QVERIFY(!App()->Event_Open(fixed(0x1068)));
        QCOMPARE(box.texts, QStringList{"Vantrell only works with Mac OS X 10.7 or later."});
        QCOMPARE(apptest::quitCodes(), QList<int>{0});
        // The refusal comes before the update check, so an old system never starts one.
        QCOMPARE(checks, 0);
        QVERIFY(!GlobalProperties::IsOSLion && !GlobalProperties::IsOSMavericks);
        AppHooks::setCheckUpdateHook(previous);
    }

    void openEventSetsFlagsNeverClearsThemAndChecksSilently() {
        apptest::Messages box;
        QList<bool> checks;
        const auto previous = AppHooks::setCheckUpdateHook([&](bool interactive) { checks << interactive; });
        GlobalProperties::IsOSLion = false;
        GlobalProperties::IsOSMavericks = false;
        QVERIFY(App()->Event_Open(fixed(0x1090)));
        QVERIFY(GlobalProperties::IsOSLion && GlobalProperties::IsOSMavericks);
        // A failed query or an older answer leaves set flags alone.
        QVERIFY(App()->Event_Open(fixed(std::nullopt)));
        // 0x1070 is accepted but earns neither flag, so a plain assignment of the decision would
        // clear both here.
        QVERIFY(App()->Event_Open(fixed(0x1070)));
        QVERIFY(GlobalProperties::IsOSLion && GlobalProperties::IsOSMavericks);
        QVERIFY(box.texts.isEmpty());
        // Each accepted call makes one check, even after a failed query, and false keeps it
        // silent.
        QCOMPARE(checks, (QList<bool>{false, false, false}));
        AppHooks::setCheckUpdateHook(previous);
    }

    void anExceptionInAHandlerIsReportedAndTheProgramGoesOn() {
        apptest::Messages box;
        Failing w;
        w.resize(50, 50);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(&w, Qt::LeftButton);
        QCOMPARE(w.presses, 1);
        // The exception is caught on its way out of the handler and becomes one message carrying
        // its text.
        QCOMPARE(box.texts.size(), 1);
        QVERIFY(box.texts[0].contains("the picture went away"));
        // The event loop still runs and the next click is handled (and reported) again.
        QTest::qWait(10);
        QTest::mouseClick(&w, Qt::LeftButton);
        QCOMPARE(w.presses, 2);
        // A second message proves that whatever holds back nested reports is released once the
        // first one is done.
        QCOMPARE(box.texts.size(), 2);
    }

    void aFailureWhileTheMessageIsShownIsNotShownAgain() {
        Failing w;
        w.resize(50, 50);
        int shown = 0;
        // Stands in for the message box and fails again from inside it. If that second failure
        // were also shown, this hook would call itself without end.
        const auto previous = platform::setMessageBoxHook([&](const QString&) {
            ++shown;
            // The box's own event loop delivers another failing event.
            QMouseEvent again(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &again);
        });
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // Must be set before the event is sent. It also makes the test fail if the warning never
        // comes, so the nested failure has to be logged, not lost.
        QTest::ignoreMessage(QtWarningMsg, "Vantrell: the picture went away");
        // A handler that threw counts as not having handled the event.
        QVERIFY(!QApplication::sendEvent(&w, &press));
        QCOMPARE(w.presses, 2);
        QCOMPARE(shown, 1);
        platform::setMessageBoxHook(previous);
    }

    void fileTypes() {
        QCOMPARE(FileTypes1::All(), QString("image/jpeg;image/png;image/tiff;"));
        // The list ends in a semicolon, so without SkipEmptyParts an empty name would be looked up
        // too.
        for (const QString& name : FileTypes1::All().split(';', Qt::SkipEmptyParts))
            QVERIFY2(FileTypes1::registered(name), qPrintable(name));
        QCOMPARE(FileTypes1::pJpeg()->Extensions, QString(".jfif;.jpe;.jpeg;.jpg"));
        QCOMPARE(FileTypes1::pPng()->MacType, QString("PNGf"));
        QCOMPARE(FileTypes1::pTiff()->Extensions, QString(".tiff"));
        // A second registration changes nothing.
        const FileTypes1::FileType* jpeg = FileTypes1::pJpeg();
        // The same pointer afterwards means the entry was not replaced, so pointers taken earlier
        // stay good.
        FileTypes1::_Initialize();
        QCOMPARE(FileTypes1::pJpeg(), jpeg);
    }

    void filterMatching_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("passes");
        const QString all = FileTypes1::All();
        for (const char* ext : {"jfif", "jpe", "jpeg", "jpg", "png", "tiff"})
            QTest::newRow(ext) << all << QString("/photos/a.%1").arg(ext) << true;
        // The registered extension is lower case, so the match has to ignore case.
        QTest::newRow("upper case") << all << "/photos/IMG_0001.JPG" << true;
        QTest::newRow(".tif is not the TIFF type's") << all << "/photos/scan.tif" << false;
        QTest::newRow("other kind") << all << "/photos/a.gif" << false;
        // Without a dot the whole name is no extension, even when it spells one.
        QTest::newRow("no extension") << all << "/photos/jpg" << false;
        // A leading dot alone does not start an extension here.
        QTest::newRow("dot file") << all << "/photos/.png" << false;
        // JPEG is registered, but only types named in the filter count.
        QTest::newRow("only PNG named") << "image/png;"
                                        << "/photos/a.jpg" << false;
        // Naming a type is not enough either: an unregistered one matches nothing.
        QTest::newRow("unregistered name") << "image/webp;"
                                           << "/photos/a.webp" << false;
    }
    void filterMatching() {
        QFETCH(QString, filter);
        QFETCH(QString, name);
        QTEST(FileTypes1::passes(filter, name), "passes");
    }

    // passes() ignores case, but a dialog may compare its patterns exactly, so each extension is
    // listed in both spellings.
    void dialogFilterListsBothCases() {
        const QString f = FileTypes1::dialogNameFilter(FileTypes1::All());
        QVERIFY(f.startsWith("Images ("));
        for (const char* p : {"*.jpg", "*.JPG", "*.jfif", "*.tiff", "*.TIFF", "*.png"})
            QVERIFY2(f.contains(p), p);
        // The trailing space matters: "*.tif" alone is also found inside "*.tiff".
        QVERIFY(!f.contains("*.tif "));
    }
};

VANTRELL_APP_TEST_MAIN(TestStartup)
#include "test_startup.moc"
