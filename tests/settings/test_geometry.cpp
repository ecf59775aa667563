// Where every control of the frame and of the Image and Tags pages lies, in window coordinates,
// on which page, and whether it shows at start.
#include "SettingsTestUtil.h"

#include "settings/PagePanel.h"

#include <QTest>

using settingstest::windowRect;

// Checks the settings window against a fixed table of expected placements, then against the rule
// that nothing sticks out of its parent. Qt Test calls place_data() first and runs place() once
// per row it adds, so one misplaced control does not stop the others from being checked. Both
// tests work on the single window behind SettingsWindow::instance(), which stays alive between
// rows. A change that one test made to a control would therefore be seen by what runs after it.
class TestSettingsGeometry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after the last test, even when tests failed, and while the QApplication still exists,
    // which a widget's destructor needs.
    void cleanupTestCase() { SettingsWindow::destroyInstance(); }
    void place_data();
    void place();
    void controlsFitTheirContainer();
};

namespace {
// Rows: name, left, top, width, height, panel, page (-1: the window or a control), visible at start.
struct Row {
    // Serves both as the lookup key for findControl() and as the row's label in the test output.
    const char* name;
    // Measured from the window, not from the parent: encodeWidthFixed is listed at 295, 257 while
    // its panel PagePanel4 starts at 25, 246, so it sits 270 right of and 11 below that panel's
    // corner.
    int l, t, w, h;
    const char* panel;
    // Pages count from 0. With -1 the parent check is skipped and panel stays empty; from 0 up,
    // panel has to name a PagePanel.
    int page;
    // Does not tell which page is in front: encodeWidth on page 0 and encodeCropPosX on page 1 of
    // PagePanel4 are both listed as true.
    bool visible;
};
// Values follow the field order of Row. Overlap is allowed, as encodeWidth and HUDBackground1
// share one rectangle.
const Row kRows[] = {
    // Frame.
    {"PagePanel1", 0, 0, 400, 548, "", -1, true},
    {"HUDToolbar21", 1, 0, 399, 54, "PagePanel1", 0, true},
    {"PagePanel3", 0, 55, 400, 459, "PagePanel1", 0, true},
    {"HUDToolbar1", 1, 0, 399, 54, "PagePanel1", 1, true},
    {"PagePanel2", 0, 54, 400, 458, "PagePanel1", 1, true},
    {"HUDButton4", 102, 517, 100, 18, "PagePanel1", 1, true},
    {"Canvas1", 225, 517, 109, 20, "PagePanel1", 1, true},
    {"HUDBackground13", 322, 431, 52, 19, "PagePanel2", 2, true},
    {"HUDBackground12", 187, 431, 51, 19, "PagePanel2", 2, true},
    {"HUDBackground3", 187, 235, 191, 21, "PagePanel2", 2, true},
    {"HUDBackground4", 187, 138, 191, 20, "PagePanel2", 2, true},
    {"encodeSaturation", 190, 151, 140, 18, "PagePanel2", 0, true},
    {"encoderContrast", 190, 123, 140, 18, "PagePanel2", 0, true},
    // Image page.
    {"PagePanel4", 25, 246, 362, 63, "PagePanel3", 0, true},
    {"encodeFormat", 160, 105, 107, 23, "PagePanel3", 0, true},
    {"encodeResolution", 159, 190, 107, 23, "PagePanel3", 0, true},
    {"encodeUnit", 160, 222, 106, 23, "PagePanel3", 0, true},
    {"encodedpi", 159, 372, 107, 23, "PagePanel3", 0, true},
    {"encodeRotate", 159, 429, 107, 23, "PagePanel3", 0, true},
    {"encodePDFSeperated", 160, 142, 220, 21, "PagePanel3", 0, false},
    {"encodeWidthFixed", 295, 257, 92, 23, "PagePanel4", 0, true},
    {"encodeHeightFixed", 295, 284, 92, 23, "PagePanel4", 0, true},
    {"encodeScaleProportioneel", 159, 314, 228, 19, "PagePanel3", 0, true},
    {"encodeOnlyScaleDownwards", 159, 342, 228, 19, "PagePanel3", 0, true},
    {"encodeHorizontalMirror", 159, 460, 228, 20, "PagePanel3", 0, true},
    {"encodeVerticalMirror", 159, 488, 228, 20, "PagePanel3", 0, true},
    {"encoderQuality", 160, 143, 138, 19, "PagePanel3", 0, true},
    {"encodeWidth", 159, 254, 60, 20, "PagePanel4", 0, true},
    {"encodeHeight", 159, 281, 60, 20, "PagePanel4", 0, true},
    {"encodeCropPosX", 183, 254, 61, 20, "PagePanel4", 1, true},
    {"encodeCropPosY", 300, 254, 61, 20, "PagePanel4", 1, true},
    {"encodeCropWidth", 183, 281, 61, 20, "PagePanel4", 1, true},
    {"encodeCropHeight", 300, 281, 61, 20, "PagePanel4", 1, true},
    {"encodeNewDPI", 277, 373, 61, 19, "PagePanel3", 0, false},
    {"encodeRotateAngle", 277, 429, 62, 19, "", -1, false}, // inside HUDBackground6
    {"HUDButton1", 275, 190, 105, 24, "PagePanel3", 0, false},
    {"Label28", 13, 70, 91, 17, "PagePanel3", 0, true},
    {"Label1", 13, 102, 134, 22, "PagePanel3", 0, true},
    {"Label5", 26, 137, 121, 22, "PagePanel3", 0, true},
    {"encoderQualityvalue", 307, 136, 32, 22, "PagePanel3", 0, true},
    {"Label29", 13, 165, 58, 17, "PagePanel3", 0, true},
    {"Label2", 13, 187, 133, 22, "PagePanel3", 0, true},
    {"Label63", 25, 220, 121, 22, "PagePanel3", 0, true},
    {"Label3", 25, 252, 121, 22, "PagePanel4", 0, true},
    {"Label16", 221, 253, 35, 21, "PagePanel4", 0, true},
    {"Label32", 26, 281, 120, 22, "PagePanel4", 0, true},
    {"Label33", 221, 278, 35, 21, "PagePanel4", 0, true},
    {"Label57", 25, 251, 121, 23, "PagePanel4", 1, true},
    {"Label64", 157, 254, 24, 23, "PagePanel4", 1, true},
    {"Label59", 247, 253, 23, 20, "PagePanel4", 1, true},
    {"Label65", 271, 254, 30, 23, "PagePanel4", 1, true},
    {"Label60", 362, 253, 23, 20, "PagePanel4", 1, true},
    {"Label58", 26, 281, 120, 23, "PagePanel4", 1, true},
    {"Label66", 157, 280, 24, 23, "PagePanel4", 1, true},
    {"Label61", 247, 280, 23, 20, "PagePanel4", 1, true},
    {"Label67", 271, 280, 30, 23, "PagePanel4", 1, true},
    {"Label62", 362, 280, 23, 20, "PagePanel4", 1, true},
    {"Label56", 38, 369, 108, 22, "PagePanel3", 0, true},
    {"Label31", 13, 403, 81, 17, "PagePanel3", 0, true},
    {"Label4", 20, 425, 126, 22, "PagePanel3", 0, true},
    {"HUDLine4", 106, 74, 274, 13, "PagePanel3", 0, true},
    {"HUDLine1", 73, 169, 307, 13, "PagePanel3", 0, true},
    {"HUDLine2", 99, 407, 281, 13, "PagePanel3", 0, true},
    {"HUDBackground1", 159, 254, 60, 20, "PagePanel4", 0, true},
    {"HUDBackground2", 159, 281, 60, 20, "PagePanel4", 0, true},
    {"HUDBackground8", 183, 254, 61, 18, "PagePanel4", 1, true},
    {"HUDBackground9", 300, 254, 61, 18, "PagePanel4", 1, true},
    {"HUDBackground10", 183, 281, 61, 19, "PagePanel4", 1, true},
    {"HUDBackground11", 300, 281, 61, 19, "PagePanel4", 1, true},
    {"HUDBackground7", 277, 372, 62, 21, "PagePanel3", 0, false},
    {"HUDBackground6", 277, 429, 62, 20, "PagePanel3", 0, false},
    // Tags page.
    {"encodeEXIF", 80, 98, 287, 21, "PagePanel3", 1, true},
    {"encoderemoveEXIF", 80, 153, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveGPS", 80, 180, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveCIFF", 80, 207, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveDNG", 80, 234, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveGIF", 80, 261, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveIPTC", 80, 288, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveJIFF", 80, 315, 300, 21, "PagePanel3", 1, true},
    {"encoderemoveTIFF", 80, 341, 300, 21, "PagePanel3", 1, true},
    {"encodereChangeDate", 80, 398, 287, 21, "PagePanel3", 1, true},
    {"CocoaControlMBS1", 195, 426, 170, 23, "PagePanel3", 1, true},
    {"Label30", 20, 70, 58, 17, "PagePanel3", 1, true},
    {"Label46", 20, 124, 67, 17, "PagePanel3", 1, true},
    {"Label47", 20, 370, 58, 17, "PagePanel3", 1, true},
    {"Label48", 8, 428, 175, 17, "PagePanel3", 1, true},
    {"HUDLine3", 72, 74, 308, 13, "PagePanel3", 1, true},
    {"HUDLine18", 90, 128, 290, 13, "PagePanel3", 1, true},
    {"HUDLine19", 79, 374, 301, 13, "PagePanel3", 1, true},
    {"HUDBackground5", 193, 428, 150, 28, "PagePanel3", 1, true},
};
} // namespace

// Column names and types must match the QFETCH calls in place(), and the values below must be
// streamed in the same order as the columns.
void TestSettingsGeometry::place_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("visible");
    // A new entry in kRows becomes a test of its own without further changes. The char pointers
    // arrive as QString, which is what the name and panel columns expect.
    for (const Row& r : kRows)
        QTest::newRow(r.name) << r.name << QRect(r.l, r.t, r.w, r.h) << r.panel << r.page << r.visible;
}

void TestSettingsGeometry::place() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, panel);
    QFETCH(int, page);
    QFETCH(bool, visible);
    SettingsWindow* w = SettingsWindow::instance();
    // Repeated for each row so that a single row can be run alone; on a window already shown it
    // changes nothing.
    w->show(); // laid out as the user sees it
    QWidget* c = w->findControl(name);
    // Leaves this row at once if the name is unknown, before the pointer is used below.
    QVERIFY2(c, qPrintable(name));
    // Compares position and size exactly, so a shift of one pixel fails.
    QCOMPARE(windowRect(c), rect);
    QCOMPARE(settingstest::ownVisible(c), visible);
    // Compares pointers: the control must be a direct child of that page, not nested deeper inside
    // it.
    if (page >= 0) QCOMPARE(c->parentWidget(), w->control<PagePanel>(panel)->page(page));
    // Covers the one control whose parent is another control, which panel and page cannot express.
    if (name == "encodeRotateAngle") QCOMPARE(c->parentWidget(), w->findControl("HUDBackground6"));
}

// Goes through the roster rather than kRows, so a control without a table row is checked too. The
// first one that sticks out ends the test, and later names are not reached.
void TestSettingsGeometry::controlsFitTheirContainer() {
    // A page clips what sticks out of it: every control lies wholly inside its container.
    SettingsWindow* w = SettingsWindow::instance();
    w->show();
    for (const QString& name : SettingsWindow::roster()) {
        QWidget* c = w->findControl(name);
        // Names without a control are passed over, as are direct children of the window, since
        // only nested controls are checked here.
        if (!c || c->parentWidget() == w) continue;
        // Both rectangles are in the parent's coordinates, so no conversion is needed, and
        // touching the edge counts as inside. By the table, encodeRotateAngle lies at 0, 0 with 62
        // by 19 in HUDBackground6, which is 62 by 20, and fits.
        QVERIFY2(c->parentWidget()->rect().contains(c->geometry()), qPrintable(name));
    }
}

// Supplies main() with a QApplication, which has to exist before instance() can create any widget.
QTEST_MAIN(TestSettingsGeometry)
#include "test_geometry.moc"
