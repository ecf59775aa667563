/*
 * Checks HUDPopupMenu both as stored state (rows, index, shown text, count, Change signal) and as
 * a live menu, and ends with how its text is fitted and coloured. Pressing the control opens the
 * menu and does not return until it closes, so a test queues a zero timer before the press; the
 * callback runs inside the menu's event loop, where it reads the menu, sends keys and closes it.
 * Queued after the press, it would come too late.
 */
#include "HudTestUtil.h"

#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDStyle.h"

#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Rows are one string separated by carriage returns and counted from 0, so JPEG is 1 and TIFF is
// 3. The indexes and texts in the tables below depend on this order.
const QString kRows = QStringLiteral("Same as original\rJPEG\rPNG\rTIFF");

// While the menu of the next click is open: records its check marks and sends keys to it.
struct MenuDriver {
    // Sent in list order. Must be filled before the press, since the callback reads it once the
    // menu is open.
    QList<int> keys;
    // One entry per row in menu order. Entries are appended, so a driver used for a second menu
    // would hold both lists.
    QList<bool> checks;
    // Stays false if no menu was up when the callback ran. Tests verify it, so a menu that failed
    // to open cannot pass as one where nothing was chosen.
    bool opened = false;
    // Call it before the press. The callback keeps a pointer to this driver, which therefore has
    // to live until the timer has fired.
    void armed() {
        QTimer::singleShot(0, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            opened = true;
            // Read before the keys are sent, because a key may pick a row and close the menu.
            for (QAction* a : menu->actions())
                checks << a->isChecked();
            for (int key : keys)
                QTest::keyClick(menu, Qt::Key(key));
            // A menu left open would keep the press call from returning and hang the test.
            if (menu->isVisible()) menu->close(); // nothing chosen
        });
    }
};
} // namespace

// There are no fields: a slot builds what it needs, so it can also be run alone.
class TestHUDPopupMenu : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void assignment_data();
    void assignment();
    void nestedAssignmentIgnored();
    void openDerivesWithoutEvent();
    void rowsEditing();
    void directInitialValueWaitsForDerive();
    void menuByKeys_data();
    void menuByKeys();
    void rowsDifferingOnlyInCase();
    void menuPosition();
    void longMenuScrollsInOneColumnAtTheControl();
    void ampersandShownAsItStands();
    void wideRowSetCondensed();
    void textColourFollowsEnabled_data();
    void textColourFollowsEnabled();
};

// Rows run from 0 to 3, so -1 and 4 are the nearest indexes outside them. Those expect an empty
// text, not an error or a clamped index.
void TestHUDPopupMenu::assignment_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("assigned");
    QTest::addColumn<QString>("text");
    QTest::newRow("another row") << 0 << 2 << "PNG";
    QTest::newRow("the selected row") << 1 << 1 << "JPEG";
    QTest::newRow("last row") << 0 << 3 << "TIFF";
    QTest::newRow("minus one") << 0 << -1 << "";
    QTest::newRow("ListCount") << 0 << 4 << "";
    QTest::newRow("far out") << 0 << 1000000 << "";
}

void TestHUDPopupMenu::assignment() {
    QFETCH(int, start);
    QFETCH(int, assigned);
    QFETCH(QString, text);
    HUDPopupMenu popup;
    popup.resize(120, 20);
    popup.setInitialValue(kRows);
    popup.setListIndex(start);
    popup.open();
    // Created after the starting index is set and the popup opened, so the count covers the
    // assignment under test alone. One Change is expected even where the index does not change, as
    // in 1 to 1.
    QSignalSpy spy(&popup, &HUDPopupMenu::Change);
    popup.setListIndex(assigned);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(popup.ListIndex(), assigned); // kept as given, in range or not
    QCOMPARE(popup.Text(), text);
    QCOMPARE(popup.ListCount(), 4);
    // Paints with the index possibly far outside the rows; the point is that drawing copes with
    // it, not how it looks.
    QVERIFY(!hudtest::render(&popup).isNull());

    // The next menu marks the row, or none for an index outside the rows.
    MenuDriver driver;
    driver.keys = {Qt::Key_Escape};
    driver.armed();
    hudtest::press(&popup);
    QVERIFY(driver.opened);
    QList<bool> expected(4, false);
    // Index 2 gives false, false, true, false; -1, 4 and 1000000 leave all four unmarked.
    if (assigned >= 0 && assigned < 4) expected[assigned] = true;
    QCOMPARE(driver.checks, expected);
    QCOMPARE(spy.count(), 1);
}

void TestHUDPopupMenu::nestedAssignmentIgnored() {
    HUDPopupMenu popup;
    popup.setInitialValue(kRows);
    popup.open();
    int changes = 0;
    connect(&popup, &HUDPopupMenu::Change, &popup, [&] {
        ++changes;
        // Arrives while setListIndex(1) is still raising Change and is dropped whole: no second
        // Change, and the index stays 1 instead of 3. Without that, a handler that assigns would
        // call itself without end.
        popup.setListIndex(3);
    });
    popup.setListIndex(1);
    QCOMPARE(changes, 1);
    QCOMPARE(popup.ListIndex(), 1);
    QCOMPARE(popup.Text(), QString("JPEG"));
    // The guard must be down again once the assignment is over, or later assignments would be
    // dropped too.
    QVERIFY(!popup.IsActionEvent());
}

void TestHUDPopupMenu::openDerivesWithoutEvent() {
    HUDPopupMenu popup;
    popup.setInitialValue(kRows);
    popup.setListIndex(2); // designer value, before the handler is bound
    QSignalSpy spy(&popup, &HUDPopupMenu::Change);
    // The text and the count are deliberately put out of step with the rows, so the checks after
    // open() show that it works both out again from the rows and the index: PNG and 4.
    popup.setActiveName(QString());
    popup.setListCount(0);
    popup.open();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(popup.Text(), QString("PNG"));
    QCOMPARE(popup.ListCount(), 4);
}

void TestHUDPopupMenu::rowsEditing() {
    HUDPopupMenu popup;
    QSignalSpy spy(&popup, &HUDPopupMenu::Change);
    // The index is 0 from the start, so the first row added is at once the selected one and its
    // text appears, without a Change.
    popup.AddRow("DejaVu Sans"); // first row becomes the shown text
    popup.AddRow("DejaVu Serif");
    QCOMPARE(popup.Text(), QString("DejaVu Sans"));
    QCOMPARE(popup.ListCount(), 2);
    QCOMPARE(popup.ListIndex(), 0);
    QCOMPARE(spy.count(), 0);

    HUDPopupMenu later;
    QSignalSpy laterSpy(&later, &HUDPopupMenu::Change);
    // The index is kept although there is no row 2 yet, and this assignment raises the one Change
    // counted below. Adding four rows then turns the text into "c" without raising another.
    later.setListIndex(2); // on an empty popup
    QCOMPARE(later.Text(), QString());
    later.AddRows({"a", "b", "c", "d"});
    QCOMPARE(later.Text(), QString("c"));
    QCOMPARE(later.ListIndex(), 2);
    QCOMPARE(later.ListCount(), 4);
    QCOMPARE(laterSpy.count(), 1);

    // Puts the index back from 2 to 0 and raises Change, which brings the count to 2; adding rows
    // does not raise it.
    later.DeleteAllRows();
    QCOMPARE(later.InitialValue(), QString());
    QCOMPARE(later.Text(), QString());
    QCOMPARE(later.ListCount(), 0);
    QCOMPARE(later.ListIndex(), 0);
    QCOMPARE(laterSpy.count(), 2);
}

void TestHUDPopupMenu::directInitialValueWaitsForDerive() {
    HUDPopupMenu popup;
    popup.setInitialValue(kRows);
    popup.setListIndex(1);
    popup.open();
    // Replaces the row string and nothing else: text and count still describe the old rows.
    // Assigning the index afterwards reads row 1 of the new string, "y", but leaves the count at 4
    // although there are now two rows.
    popup.setInitialValue("x\ry");
    QCOMPARE(popup.Text(), QString("JPEG"));
    QCOMPARE(popup.ListCount(), 4);
    popup.setListIndex(1);
    QCOMPARE(popup.Text(), QString("y"));
    QCOMPARE(popup.ListCount(), 4); // until rows are added or deleted
}

void TestHUDPopupMenu::menuByKeys_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("changes");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    // The menu opens with the selected row active, so two steps down from 0 reach row 2.
    QTest::newRow("down, down, Return")
        << 0 << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Return} << 1 << 2 << "PNG";
    QTest::newRow("Esc") << 1 << QList<int>{Qt::Key_Down, Qt::Key_Escape} << 0 << 1 << "JPEG";
    // Choosing the row that is already selected still raises Change, just as assigning the same
    // index does.
    QTest::newRow("Return on the selected row") << 3 << QList<int>{Qt::Key_Return} << 1 << 3 << "TIFF";
    QTest::newRow("up from the selected row")
        << 3 << QList<int>{Qt::Key_Up, Qt::Key_Enter} << 1 << 2 << "PNG";
}

void TestHUDPopupMenu::menuByKeys() {
    QFETCH(int, start);
    QFETCH(QList<int>, keys);
    QFETCH(int, changes);
    QFETCH(int, index);
    QFETCH(QString, text);
    QWidget window;
    auto* popup = new HUDPopupMenu(&window);
    popup->setGeometry(160, 105, 120, 20);
    popup->setInitialValue(kRows);
    popup->setListIndex(start);
    popup->open();
    window.show();
    QSignalSpy spy(popup, &HUDPopupMenu::Change);
    bool pushedWhileOpen = false;
    // Queued ahead of the driver, so it reads the pushed state before the driver's keys can close
    // the menu.
    QTimer::singleShot(0, popup, [&] { pushedWhileOpen = popup->Pushed(); });
    MenuDriver driver;
    driver.keys = keys;
    driver.armed();
    hudtest::press(popup);
    hudtest::release(popup);
    QVERIFY(driver.opened);
    QVERIFY(pushedWhileOpen);
    QVERIFY(!popup->Pushed());
    QCOMPARE(spy.count(), changes);
    QCOMPARE(popup->ListIndex(), index);
    QCOMPARE(popup->Text(), text);
    // A choice changes the index and the text but must leave the row string alone.
    QCOMPARE(popup->InitialValue(), kRows);
}

void TestHUDPopupMenu::rowsDifferingOnlyInCase() {
    HUDPopupMenu popup;
    popup.setInitialValue("jpeg\rJPEG");
    popup.open();
    QSignalSpy spy(&popup, &HUDPopupMenu::Change);
    MenuDriver driver;
    // The choice has to be taken by position. Looking the text up without regard to case would
    // find "jpeg" at row 0 first and never reach row 1.
    driver.keys = {Qt::Key_Down, Qt::Key_Return}; // from row 0 to row 1
    driver.armed();
    hudtest::press(&popup);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(popup.ListIndex(), 1);
    QCOMPARE(popup.Text(), QString("JPEG"));
}

void TestHUDPopupMenu::menuPosition() {
    QWidget window;
    window.resize(500, 400);
    auto* popup = new HUDPopupMenu(&window);
    popup->setGeometry(160, 105, 120, 20);
    window.move(300, 200);
    window.show();
    // The window system settles the final position while showing the window, so the origin is read
    // after that.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint origin = window.mapToGlobal(QPoint(0, 0)); // the content area's screen position
    // The menu opens 2 right of and 6 below the control's corner: 160 + 2 = 162 and 105 + 6 = 111.
    QCOMPARE(popup->menuPosition(), origin + QPoint(162, 111));
    // The window manager may place the window elsewhere or add a frame, so the absolute numbers
    // are compared only where the content really starts at (300, 200): 300 + 162 = 462 and 200 +
    // 111 = 311.
    if (origin == QPoint(300, 200)) QCOMPARE(popup->menuPosition(), QPoint(462, 311));
}

void TestHUDPopupMenu::longMenuScrollsInOneColumnAtTheControl() {
    // "System" and every installed font: far more rows than the screen holds.
    QStringList fonts{"System"};
    for (int i = 0; i < 400; ++i)
        fonts << QString("Font Family %1").arg(i);
    QWidget window;
    window.resize(400, 548);
    auto* popup = new HUDPopupMenu(&window);
    popup->setGeometry(187, 264, 191, 20);
    popup->setInitialValue(fonts.join('\r'));
    popup->open();
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint at = popup->menuPosition();
    const QRect screen = window.screen()->availableGeometry();
    QRect geometry;
    // The geometry is copied while the menu is up, and the menu is then closed so that the press
    // can return. If none opened, the rectangle stays invalid and the check after the press fails.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            geometry = menu->geometry();
            menu->close();
        }
    });
    hudtest::press(popup);
    QVERIFY(geometry.isValid());
    QCOMPARE(geometry.topLeft(), at);              // opens at the control, not at the top
    QVERIFY(geometry.bottom() <= screen.bottom()); // the rest scrolls
    // One column of these short names stays under 300 pixels, while 401 rows laid side by side in
    // columns would be far wider.
    QVERIFY2(geometry.width() < 300, "rows spread over several columns");
}

void TestHUDPopupMenu::ampersandShownAsItStands() {
    HUDPopupMenu popup;
    popup.setInitialValue("Disabled\rBlack & White\rSepia");
    popup.open();
    QSignalSpy spy(&popup, &HUDPopupMenu::Change);
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        // Qt treats & in an action's text as the mark of a shortcut letter, and iconText() gives
        // the text with such marks resolved. A row passed on unescaped would lose its ampersand
        // here.
        for (QAction* a : menu->actions())
            shown << a->iconText();       // the text as the menu shows it
        QTest::keyClick(menu, Qt::Key_W); // no accelerator: W picks nothing
        if (menu->isVisible()) menu->close();
    });
    hudtest::press(&popup);
    QCOMPARE(shown, QStringList({"Disabled", "Black & White", "Sepia"}));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(popup.ListIndex(), 0);
}

void TestHUDPopupMenu::wideRowSetCondensed() {
    // The settings window's 107-wide popups start on "Same as original": it fits once condensed.
    const QFont plain = hud::font(hud::kPopupTextPixelSize);
    const QString row = "Same as original";
    const int room = 107 - 25;
    // Makes sure the case is a real one: if the row already fitted into 107 - 25 = 82 pixels, the
    // fitting below would have nothing to do.
    QVERIFY(QFontMetrics(plain).horizontalAdvance(row) > room);
    const QFont fitted = hud::fittingFont(plain, row, room);
    QVERIFY(QFontMetrics(fitted).horizontalAdvance(row) <= room);
    QCOMPARE(hud::fittingFont(plain, "JPEG", room), plain); // a row that fits keeps its face
}

void TestHUDPopupMenu::textColourFollowsEnabled_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("expected");
    QTest::newRow("enabled") << true << 240;
    QTest::newRow("disabled") << false << 140;
}

void TestHUDPopupMenu::textColourFollowsEnabled() {
    QFETCH(bool, enabled);
    QFETCH(int, expected);
    HUDPopupMenu popup;
    popup.resize(139, 20);
    popup.setInitialValue("HHHH IIII");
    popup.open();
    popup.setEnabled(enabled);
    // Drawn on black so the text's own colour is what the text pixels show.
    QImage image(popup.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // Without the window background flag the widget's own backdrop is left out and the black fill
    // stays beneath the drawing.
    popup.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // The rectangle covers columns 10 to 109 and rows 4 to 13, which keeps the bright rims and the
    // arrow piece, starting at 139 - 19 = 120, out of the search for the brightest pixel.
    QCOMPARE(hudtest::brightest(image, QRect(10, 4, 100, 10)), expected);
}

QTEST_MAIN(TestHUDPopupMenu)
#include "test_hudpopup.moc"
