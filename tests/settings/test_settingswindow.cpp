// The settings window as an object: one instance, the roster and the checked lookup by name,
// close and quit, and the two tab bars with their page switching and flips.
#include "SettingsTestUtil.h"

#include "engine/SettingsFields.h"
#include "settings/Canvas.h"
#include "settings/EngineSources.h"
#include "settings/HUDToolbar.h"
#include "settings/HUDToolbar2.h"
#include "settings/PagePanel.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"
#include "widgets/WindowTransitionModule.h"

#include <QApplication>
#include <QSet>
#include <QTest>
#include <QThread>

#include <future>

using settingstest::freshWindow;

namespace {

// Clicks a tab ("out:Image", "adj:Back") with a real press and release on its canvas.
void clickTab(SettingsWindow* w, const QString& tab) {
    // A tab's number is its place in these lists plus one, so the order must match the numbering
    // of tabCanvas(): "Tags" sits at index 2 and is tab 3. It is not the left-to-right order on
    // screen, where Tags lies between Image and Filters.
    static const QStringList outTabs = {"Image", "Filters", "Tags", "Save"};
    static const QStringList adjTabs = {"Adjust", "Sharp/Blur", "Watermark", "Back", "Effects", "Histogram"};
    const QString bar = tab.section(':', 0, 0);
    const QString name = tab.section(':', 1);
    TabBar* tabs = bar == "out" ? static_cast<TabBar*>(w->HUDToolbar21()) : w->HUDToolbar1();
    // An unlisted name gives indexOf() -1 and so n = 0, which the check below turns into a failure
    // before tabCanvas() is asked for a tab 0. The check returns from this helper alone; the
    // calling test runs on, already marked as failed.
    const int n = int((bar == "out" ? outTabs : adjTabs).indexOf(name)) + 1;
    QVERIFY2(n > 0, qPrintable(tab));
    // The point is relative to the tab's own canvas, not to the window.
    QTest::mouseClick(tabs->tabCanvas(n), Qt::LeftButton, {}, QPoint(30, 20));
}

// Writes one digit per tab, tab 1 first, so a bar of four with its third tab lit reads "0010".
// Comparing the whole string also catches a second tab left lit.
QString litTabs(const TabBar* bar) {
    QString out;
    for (int n = 1; n <= bar->tabCount(); ++n)
        out += bar->activeToolbar(n) ? '1' : '0';
    return out;
}

} // namespace

// The tests share the single instance behind SettingsWindow, so state would leak from one to the
// next if cleanup() did not destroy it. Qt Test runs cleanup() after every test function and after
// every data row, and it pairs a slot ending in _data with the test of the same name.
class TestSettingsWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void oneHiddenInstance();
    void rosterAndLookup();
    void lookupFailuresNameTheControl_data();
    void lookupFailuresNameTheControl();
    void offThreadRefused();
    void closeHidesAndKeepsValues();
    void quittingClosesForReal();
    void tabSequences_data();
    void tabSequences();
    void tabHitAreas_data();
    void tabHitAreas();
    void pressReleasedOutsideStillClicks();
    void windowDefaultsAreTheOpenedWindow();
};

void TestSettingsWindow::cleanup() {
    SettingsWindow::destroyInstance();
    // Some tests install hooks that capture their own local variables by reference. Those locals
    // are gone once the test has returned, so the hooks must not outlive it.
    settings::resetHooks();
}

void TestSettingsWindow::oneHiddenInstance() {
    SettingsWindow::destroyInstance();
    // existing() only reports: it gives null after the destruction, whereas instance() below
    // creates the window.
    QCOMPARE(SettingsWindow::existing(), nullptr);
    SettingsWindow* w = SettingsWindow::instance();
    QVERIFY(w);
    QCOMPARE(SettingsWindow::instance(), w);
    QCOMPARE(SettingsWindow::existing(), w);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->windowTitle(), QString("Image Settings"));
    QCOMPARE(w->size(), QSize(400, 548));
    QCOMPARE(w->minimumSize(), w->maximumSize()); // not resizable
    QCOMPARE(w->iniWidth, 0);
    QCOMPARE(w->iniHeight, 0);
    int windows = 0;
    // topLevelWidgets() includes hidden windows, so this finds a second settings window even if it
    // was never shown and instance() does not know of it.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<SettingsWindow*>(top)) ++windows;
    QCOMPARE(windows, 1);
}

void TestSettingsWindow::rosterAndLookup() {
    SettingsWindow* w = freshWindow();
    const QStringList& roster = SettingsWindow::roster();
    QCOMPARE(roster.size(), 224);
    // A name listed twice would make the set smaller than the list, so equal sizes prove that the
    // names are unique.
    QCOMPARE(QSet<QString>(roster.begin(), roster.end()).size(), 224);
    QCOMPARE(roster.first(), QString("PagePanel1"));
    QCOMPARE(roster.at(29), QString("encoderemoveEXIF")); // the end of the first creation step
    QCOMPARE(roster.last(), QString("Label81"));
    // Every control made carries its name and lies inside the window.
    for (const QString& name : roster)
        if (QWidget* c = w->findControl(name)) {
            // A roster name without a control yields null from findControl() and is skipped, so
            // this loop does not demand that each name has one.
            QCOMPARE(c->objectName(), name);
            QVERIFY(w->isAncestorOf(c));
        }
    QCOMPARE(w->PagePanel1()->objectName(), QString("PagePanel1"));
    // The checked lookup by name and the accessor must lead to the same object.
    QCOMPARE(w->control<HUDSlider>("encodeSaturation"), w->encodeSaturation());
    // Later controls lie above earlier ones: the roster order is the stacking order of siblings.
    QWidget* page = w->PagePanel1()->page(1);
    // The order in the children list tells about stacking among siblings only, so deeper
    // descendants are kept out of it.
    const QList<QWidget*> kids = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(kids.indexOf(static_cast<QWidget*>(w->HUDButton4())) <
                 kids.indexOf(static_cast<QWidget*>(w->PagePanel2())),
             true);
}

// The second row names an existing control but asks for it as the wrong class, and its expected
// text holds both the real and the requested class.
void TestSettingsWindow::lookupFailuresNameTheControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << "encodeNothing"
                             << "encodeNothing";
    QTest::newRow("another class") << "encodeSaturation"
                                   << "HUDSlider, not a HUDPopupMenu";
}

void TestSettingsWindow::lookupFailuresNameTheControl() {
    QFETCH(QString, name);
    QFETCH(QString, expected);
    SettingsWindow* w = freshWindow();
    try {
        // Both failures are reported by std::logic_error, so the next line is reached only if
        // nothing was thrown.
        w->control<HUDPopupMenu>(name);
        QFAIL("no exception");
    } catch (const std::logic_error& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(name), e.what());
        QVERIFY2(QString::fromStdString(e.what()).contains(expected), e.what());
    }
    // The untyped lookup treats a missing name differently: it returns null and does not throw.
    QCOMPARE(w->findControl("encodeNothing"), nullptr);
}

void TestSettingsWindow::offThreadRefused() {
    // The window exists before the thread starts, so instance() would merely have to hand out a
    // pointer. The refusal therefore depends on the calling thread, not on whether a window has to
    // be built.
    freshWindow();
    bool refused = false;
    // The exception has to be caught inside the thread function, since one that escapes it ends
    // the process. The result travels back through the flag.
    std::thread t([&] {
        try {
            SettingsWindow::instance();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    // Joining first makes it valid to read the flag that the other thread wrote.
    t.join();
    QVERIFY(refused);
}

void TestSettingsWindow::closeHidesAndKeepsValues() {
    SettingsWindow* w = freshWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Both values differ from those of a new window, 100 for the slider and 0 for iniWidth, so a
    // rebuilt or reset window could not pass the checks at the end.
    w->encodeSaturation()->setValue(150);
    w->iniWidth = 640;
    // QWidget::close() returns false when the close event was not accepted. The window is hidden
    // all the same, and the object with its values lives on.
    QVERIFY(w->close() == false); // the close is cancelled
    QVERIFY(!w->isVisible());
    QCOMPARE(SettingsWindow::instance(), w);
    w->show();
    QCOMPARE(w->encodeSaturation()->value(), 150);
    QCOMPARE(w->iniWidth, 640);
}

void TestSettingsWindow::quittingClosesForReal() {
    SettingsWindow* w = freshWindow();
    w->show();
    // Here false means that the close is not cancelled, the opposite of the false that close()
    // returns for a refused close.
    QCOMPARE(w->Event_CancelClose(true), false);
    QVERIFY(!w->isVisible());
    SettingsWindow::destroyInstance();
    QCOMPARE(SettingsWindow::existing(), nullptr);
    // Hiding keeps the values, but a window made after destroyInstance() starts over from the
    // designer values.
    SettingsWindow* fresh = SettingsWindow::instance();
    QCOMPARE(fresh->encodeSaturation()->value(), 100); // back at its designer value
}

// Pages count from 0 and tab flags from 1, and the two do not run in step: "out:Tags" lights flag
// 3 but selects output page 1.
void TestSettingsWindow::tabSequences_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<int>("side");       // PagePanel1
    QTest::addColumn<int>("outputPage"); // PagePanel3
    QTest::addColumn<int>("adjustPage"); // PagePanel2
    QTest::addColumn<QString>("outLit"); // HUDToolbar21 flags 1..4
    QTest::addColumn<QString>("adjLit"); // HUDToolbar1 flags 1..6
    QTest::addColumn<QString>("flips");  // F forward, B back
    QTest::newRow("after open") << QStringList{} << 0 << 0 << 0 << "1000"
                                << "100000"
                                << "";
    QTest::newRow("Tags") << QStringList{"out:Tags"} << 0 << 1 << 0 << "0010"
                          << "100000"
                          << "";
    QTest::newRow("Tags then Image") << QStringList{"out:Tags", "out:Image"} << 0 << 0 << 0 << "1000"
                                     << "100000"
                                     << "";
    QTest::newRow("Image again") << QStringList{"out:Image", "out:Image"} << 0 << 0 << 0 << "1000"
                                 << "100000"
                                 << "";
    // Filters turns the window to the adjustment side without lighting itself, so the output bar
    // still reads "1000".
    QTest::newRow("Filters") << QStringList{"out:Filters"} << 1 << 0 << 0 << "1000"
                             << "100000"
                             << "F";
    QTest::newRow("Filters keeps the output tab")
        << QStringList{"out:Tags", "out:Filters"} << 1 << 1 << 0 << "0010"
        << "100000"
        << "F";
    // Only the first click changes sides, hence a single F. Effects is tab 5 but page 3, because
    // Back, tab 4, has no page of its own.
    QTest::newRow("adjustment pages")
        << QStringList{"out:Filters", "adj:Sharp/Blur", "adj:Watermark", "adj:Effects"} << 1 << 0 << 3
        << "1000"
        << "000010"
        << "F";
    QTest::newRow("Histogram") << QStringList{"out:Filters", "adj:Histogram"} << 1 << 0 << 4 << "1000"
                               << "000001"
                               << "F";
    // Back lights its own flag and turns the side, while PagePanel2 stays on page 4, the
    // Histogram.
    QTest::newRow("Back shows the output tab that was lit")
        << QStringList{"out:Tags", "out:Filters", "adj:Histogram", "adj:Back"} << 0 << 1 << 4 << "0010"
        << "000100"
        << "FB";
    // Entering the adjustment side again resets it to page 0 with tab 1 lit, so the Histogram page
    // left behind does not come back.
    QTest::newRow("Histogram, Back, Filters opens Adjust")
        << QStringList{"out:Filters", "adj:Histogram", "adj:Back", "out:Filters"} << 1 << 0 << 0 << "1000"
        << "100000"
        << "FBF";
    QTest::newRow("Save changes nothing") << QStringList{"out:Tags", "out:Save"} << 0 << 1 << 0 << "0010"
                                          << "100000"
                                          << "";
}

void TestSettingsWindow::tabSequences() {
    QFETCH(QStringList, clicks);
    QFETCH(int, side);
    QFETCH(int, outputPage);
    QFETCH(int, adjustPage);
    QFETCH(QString, outLit);
    QFETCH(QString, adjLit);
    QFETCH(QString, flips);
    SettingsWindow* w = freshWindow();
    QString flipped;
    // At each flip the side being turned to must not show the Back tab lit.
    bool backLitWhenShown = false;
    settings::hooks().flip = [&](const WindowTransitionModule::Snapshot&, bool back) {
        flipped += back ? 'B' : 'F';
        // This has to be looked at during the flip, because the flags compared after the clicks
        // show only the final state. After Histogram, Back and Filters, for example, Back must
        // already be dark when the second F is recorded.
        if (w->PagePanel1()->Value() == 1 && w->HUDToolbar1()->activeToolbar4()) backLitWhenShown = true;
    };
    int dialogs = 0;
    settings::hooks().openPresetNameDialog = [&] { ++dialogs; };
    w->show();
    // The visibility checks at the end need a shown window, since a child of a hidden window does
    // not count as visible.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    for (const QString& c : clicks)
        clickTab(w, c);
    QCOMPARE(w->PagePanel1()->Value(), side);
    QCOMPARE(w->PagePanel3()->Value(), outputPage);
    QCOMPARE(w->PagePanel2()->Value(), adjustPage);
    QCOMPARE(litTabs(w->HUDToolbar21()), outLit);
    QCOMPARE(litTabs(w->HUDToolbar1()), adjLit);
    QCOMPARE(flipped, flips);
    QVERIFY(!backLitWhenShown);
    // Each click on Save must ask for the preset name dialog exactly once, and no other tab may
    // ask for it.
    QCOMPARE(dialogs, int(clicks.count("out:Save")));
    // The side shown is the one on top: Preview and the switch only on the adjustment side.
    QCOMPARE(w->HUDButton4()->isVisible(), side == 1);
    QCOMPARE(w->Canvas1()->isVisible(), side == 1);
    QCOMPARE(w->HUDToolbar21()->isVisible(), side == 0);
}

void TestSettingsWindow::tabHitAreas_data() {
    QTest::addColumn<QString>("bar");
    QTest::addColumn<int>("x"); // in the window
    QTest::addColumn<int>("expectedTab");
    // Neighbouring tabs share one column; the tab made later lies above and takes it.
    QTest::newRow("Image left edge") << "out" << 1 << 1;
    QTest::newRow("Image right") << "out" << 66 << 1;
    QTest::newRow("shared column goes to Tags") << "out" << 67 << 3;
    QTest::newRow("Tags right") << "out" << 133 << 3;
    QTest::newRow("Filters") << "out" << 134 << 2;
    // 0 stands for no tab at this position.
    QTest::newRow("empty stretch") << "out" << 250 << 0;
    QTest::newRow("Save") << "out" << 334 << 4;
    QTest::newRow("Save right end") << "out" << 399 << 4;
    QTest::newRow("Adjust") << "adj" << 40 << 1;
    QTest::newRow("Histogram") << "adj" << 100 << 6;
    QTest::newRow("Sharp/Blur") << "adj" << 170 << 2;
    QTest::newRow("Effects") << "adj" << 230 << 5;
    QTest::newRow("Watermark") << "adj" << 300 << 3;
    QTest::newRow("nine empty columns") << "adj" << 330 << 0;
    QTest::newRow("Back") << "adj" << 360 << 4;
}

void TestSettingsWindow::tabHitAreas() {
    QFETCH(QString, bar);
    QFETCH(int, x);
    QFETCH(int, expectedTab);
    SettingsWindow* w = freshWindow();
    settings::hooks().flip = [](const WindowTransitionModule::Snapshot&, bool) {};
    // childAt() passes over hidden widgets, so the side that carries the bar has to be on top
    // before the lookup.
    w->PagePanel1()->setValue(bar == "out" ? 0 : 1);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    TabBar* tabs = bar == "out" ? static_cast<TabBar*>(w->HUDToolbar21()) : w->HUDToolbar1();
    // Takes window coordinates and returns the topmost visible child there, which settles who owns
    // a shared column.
    QWidget* hit = w->childAt(x, 20);
    int tab = 0;
    for (int n = 1; n <= tabs->tabCount(); ++n)
        if (hit == tabs->tabCanvas(n)) tab = n;
    QCOMPARE(tab, expectedTab);
}

void TestSettingsWindow::pressReleasedOutsideStillClicks() {
    SettingsWindow* w = freshWindow();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Tab 3 is Tags, which opens output page 1. The release point is relative to the tab as well,
    // and the page must have changed although the button came up elsewhere.
    Canvas* tags = w->HUDToolbar21()->tabCanvas(3);
    QTest::mousePress(tags, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(tags, Qt::LeftButton, {}, QPoint(300, 400)); // far outside the tab
    QCOMPARE(w->PagePanel3()->Value(), 1);
}

// What the headless runner and a batch without the window start from is what the window shows
// when it opens, field by field (the fields the window has no control for included).
void TestSettingsWindow::windowDefaultsAreTheOpenedWindow() {
    SettingsWindow* w = settingstest::freshWindow();
    const engine::EngineSettings defaults = engine::EngineSettings::windowDefaults();
    const engine::EngineSettings opened = settings::engineSettings(*w);
    // Differences are gathered first and reported together, so one run lists each field that
    // disagrees and not just the first.
    QStringList differing;
    for (const QString& name : engine::settingsFieldNames()) {
        const QString d = engine::settingsFieldText(defaults, name);
        const QString o = engine::settingsFieldText(opened, name);
        if (d != o) differing << QString("%1: defaults \"%2\", window \"%3\"").arg(name, d, o);
    }
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join("; ")));
    // Every control the batch reads was there to be read.
    for (const settings::EngineSource& s : settings::engineSources())
        QVERIFY2(w->findControl(s.control), s.control);
}

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsWindow)
#include "test_settingswindow.moc"
