// The HUD text field's ways in and out: every kind of paste meets the mask, the owner is told of
// a typed value on Return, on a move to another window and when asked, and a disabled field
// looks disabled.
#include "HudTestUtil.h"
#include "TestWaits.h"

#include "widgets/HUDStyle.h"
#include "widgets/HUDTextField.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// The ways text can reach the field from outside; bringIn has a branch for each.
enum class Route { KeyPaste, ShiftInsert, MenuPaste, MiddleClick, Drop };

// Brings text into the field the way the route does, at the end of its text.
void bringIn(HUDTextField& field, Route route, const QString& text) {
    // Close to the right edge, past the short texts used here, so a click or drop at this point
    // lands behind the last character. The two key routes go by the cursor instead, which the
    // caller has to put at the end.
    const QPoint end(field.width() - 4, field.height() / 2);
    switch (route) {
    case Route::KeyPaste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        return;
    case Route::ShiftInsert:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(&field, Qt::Key_Insert, Qt::ShiftModifier);
        return;
    case Route::MenuPaste: {
        // The field's own menu; a read-only field's has no Paste.
        QGuiApplication::clipboard()->setText(text);
        bool looked = false, pasted = false;
        // Queued before the menu is asked for, so the menu is dealt with whether sendEvent returns
        // while it is open or only once it has closed.
        QTimer::singleShot(0, &field, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Without a menu looked stays false, and the wait below fails after its time limit.
            if (!menu) return;
            // An entry's text can carry its shortcut behind the name, so just the beginning is
            // compared.
            for (QAction* a : menu->actions())
                if (a->text().startsWith(QLineEdit::tr("&Paste"))) {
                    a->trigger();
                    pasted = true;
                }
            menu->close();
            looked = true;
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, end, field.mapToGlobal(end));
        QApplication::sendEvent(&field, &event);
        QTRY_VERIFY_WITH_TIMEOUT(looked, testwaits::kWorkMs);
        // A failed check here leaves bringIn but not the test that called it, which still goes on
        // to compare the text.
        QCOMPARE(pasted, !field.isReadOnly());
        return;
    }
    case Route::MiddleClick:
        // The source is set on the class and not on this field, so it is taken back right after
        // the click; otherwise it would outlast this row. The text is captured by value.
        HUDTextField::setSelectionSource([text] { return text; });
        QTest::mouseClick(&field, Qt::MiddleButton, {}, end);
        HUDTextField::setSelectionSource({});
        return;
    case Route::Drop: {
        // The three events refer to this object without owning it, so it has to live until the
        // drop has been handled.
        QMimeData mime;
        mime.setText(text);
        // Enter, move and drop are sent in the order of a real drag, so the field can turn the
        // text down at any of the stages.
        QDragEnterEvent enter(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&field, &enter);
        QDragMoveEvent move(end, Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&field, &move);
        QDropEvent drop(QPointF(end), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QApplication::sendEvent(&field, &drop);
        return;
    }
    }
}

} // namespace

// Lets a Route travel in a test data column. It has to stand outside the unnamed namespace,
// because it specialises a template of the global one, and before the first addColumn<Route>.
Q_DECLARE_METATYPE(Route)

class TestHUDTextField : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyPasteMeetsTheMask_data();
    void everyPasteMeetsTheMask();
    void typedValueIsCommitted_data();
    void typedValueIsCommitted();
    void commitEditsReachesEveryField();
    void disabledFieldPaintsDisabled();
};

void TestHUDTextField::everyPasteMeetsTheMask_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    const std::pair<Route, const char*> routes[] = {{Route::KeyPaste, "Ctrl+V"},
                                                    {Route::ShiftInsert, "Shift+Insert"},
                                                    {Route::MenuPaste, "menu Paste"},
                                                    {Route::MiddleClick, "middle click"},
                                                    {Route::Drop, "drop"}};
    // Every case is repeated for each route, 6 x 5 = 30 rows, so a route that goes round the mask
    // fails under its own name.
    for (const auto& [route, name] : routes) {
        QTest::addRow("%s: digits into a pixel field", name) << route << "#####"
                                                             << "" << false << "640"
                                                             << "640";
        // The digits are not picked out of a mixed text: 12 would fit the mask, but the field
        // stays empty.
        QTest::addRow("%s: letters and a point refused whole", name) << route << "#####"
                                                                     << "" << false << "abc.12"
                                                                     << "";
        // 120 and 00 make five characters for a mask of four. The paste is dropped as a whole and
        // not cut to 1200.
        QTest::addRow("%s: past the mask's length refused", name) << route << "####"
                                                                  << "120" << false << "00"
                                                                  << "120";
        QTest::addRow("%s: after the text already there", name) << route << "#####"
                                                                << "12" << false << "00"
                                                                << "1200";
        QTest::addRow("%s: a field without a mask takes anything", name) << route << ""
                                                                         << "Lisbon " << false << "abc.12"
                                                                         << "Lisbon abc.12";
        QTest::addRow("%s: a read-only field takes nothing", name) << route << ""
                                                                   << "/photos/logo.png" << true << "x"
                                                                   << "/photos/logo.png";
    }
}

void TestHUDTextField::everyPasteMeetsTheMask() {
    QFETCH(Route, route);
    QFETCH(QString, mask);
    QFETCH(QString, start);
    QFETCH(bool, readOnly);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    QWidget window;
    window.resize(200, 40);
    auto* field = new HUDTextField(&window);
    field->setGeometry(10, 10, 120, 22);
    field->setMask(mask);
    field->setText(start);
    field->setReadOnly(readOnly);
    // Drops are switched on for the read-only field too, so that its row tests the refusal of the
    // text and not merely a widget that receives no drag events.
    field->setAcceptDrops(true);
    field->open();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    field->setFocus();
    // Puts the cursor behind the text with nothing selected. A selection left by taking the focus
    // would be replaced by the paste, and 120 would no longer be there to compare.
    field->end(false);
    bringIn(*field, route, pasted);
    QCOMPARE(field->text(), expected);
}

void TestHUDTextField::typedValueIsCommitted_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("commits");
    QTest::newRow("Return") << "40"
                            << "Return" << 1;
    QTest::newRow("Enter") << "40"
                           << "Enter" << 1;
    QTest::newRow("another window") << "40"
                                    << "other window" << 1;
    QTest::newRow("asked") << "40"
                           << "commit" << 1;
    QTest::newRow("the next field") << "40"
                                    << "Tab" << 1;
    // Nothing new to take: the owner is not told again.
    QTest::newRow("Return, nothing typed") << ""
                                           << "Return" << 0;
    QTest::newRow("another window, nothing typed") << ""
                                                   << "other window" << 0;
    QTest::newRow("asked, nothing typed") << ""
                                          << "commit" << 0;
    // A move inside the window tells the owner every time, as it always did.
    QTest::newRow("the next field, nothing typed") << ""
                                                   << "Tab" << 1;
}

// The owner hears of a typed value once, whichever way the user goes on; the value it reads then
// is the one shown.
void TestHUDTextField::typedValueIsCommitted() {
    // An empty typed means that no key is sent, which leaves the 0 set below in place.
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(int, commits);
    QWidget window, other;
    window.resize(200, 80);
    other.resize(100, 40);
    auto* field = new HUDTextField(&window);
    field->setGeometry(10, 10, 80, 22);
    // Gives Tab a second field to move to within the same window.
    auto* next = new HUDTextField(&window);
    next->setGeometry(10, 40, 80, 22);
    // Text set by the program does not count as typed, which is why the rows without typing expect
    // no commit from Return, a window change or commit().
    field->setText("0");
    field->open();
    window.show();
    other.show();
    // Keyboard focus needs an active window, so the window is activated and waited for before the
    // field asks for the focus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), testwaits::kWorkMs);
    QStringList seen;
    // Notes the text at the moment of the signal, so one list checks both how often the owner is
    // told and what it would read then.
    connect(field, &HUDTextField::LostFocus, this, [&] { seen << field->text(); });
    // Typing replaces the selected 0, so the field shows 40 and not the old digit with the new
    // ones.
    field->selectAll();
    QTest::keyClicks(field, typed);
    if (how == "Return") QTest::keyClick(field, Qt::Key_Return);
    if (how == "Enter") QTest::keyClick(field, Qt::Key_Enter);
    if (how == "commit") field->commit();
    if (how == "Tab") QTest::keyClick(field, Qt::Key_Tab);
    if (how == "other window") {
        QApplication::setActiveWindow(&other);
        // The change of window may take effect later, so the loss of focus is waited for before
        // the signals are counted.
        QTRY_VERIFY_WITH_TIMEOUT(!field->hasFocus(), testwaits::kWorkMs);
    }
    const QString shown = typed.isEmpty() ? QString("0") : typed;
    // A list of commits copies of the shown text: one entry of 40 for a typed value, an empty list
    // where the owner must not be told.
    QCOMPARE(seen, QStringList(commits, shown));
    // Asking again with nothing new typed tells nothing more.
    field->commit();
    // Holds for each row: whichever way the value was passed on, it no longer counts as new.
    QCOMPARE(seen.size(), commits);
}

void TestHUDTextField::commitEditsReachesEveryField() {
    QWidget window;
    auto* inner = new QWidget(&window);
    // Two of the fields sit one level down, so a walk over the window's direct children alone
    // would miss them.
    HUDTextField* fields[] = {new HUDTextField(&window), new HUDTextField(inner), new HUDTextField(inner)};
    QList<int> told(3, 0);
    for (int i = 0; i < 3; ++i) {
        // The index is captured by value, since i is gone by the time the signals arrive.
        connect(fields[i], &HUDTextField::LostFocus, this, [&told, i] { ++told[i]; });
        fields[i]->setText("7");
    }
    // insert() counts as an edit, while the setText() above does not. The middle field is left
    // without one.
    fields[0]->insert("1"); // typed
    fields[2]->insert("2");
    // A handler that takes a field away must not leave the walk on a dead one.
    connect(fields[0], &HUDTextField::LostFocus, this, [&] { delete fields[1]; });
    HUDTextField::commitEdits(&window);
    QCOMPARE(told[0], 1);
    QCOMPARE(told[2], 1);
    // With nothing new in the first field its handlers stay quiet. That matters here: a second run
    // of the deleting handler would delete the middle field twice.
    HUDTextField::commitEdits(&window);
    QCOMPARE(told[0], 1);
    QCOMPARE(told[2], 1);
    // Having no window to walk is allowed and has to return quietly.
    HUDTextField::commitEdits(nullptr);
}

// A disabled field draws its text and border in the dimmed colours of the HUD controls.
void TestHUDTextField::disabledFieldPaintsDisabled() {
    HUDTextField enabled, disabled;
    for (HUDTextField* f : {&enabled, &disabled}) {
        f->resize(80, 22);
        f->setText("1200");
        f->open();
    }
    // Disabled after open(), so the field has to take up the dimmed look when its state changes,
    // not just when it is opened.
    disabled.setEnabled(false);
    const QImage on = hudtest::render(&enabled);
    const QImage off = hudtest::render(&disabled);
    // Starts three pixels in, to keep the border out of the measurement. The edges of letters
    // blend with what is behind them, so the brightest pixel is taken for the text colour.
    const QRect text(3, 3, 40, 16);
    QCOMPARE(hudtest::brightest(on, text), 255);
    QCOMPARE(hudtest::brightest(off, text), hud::captionColor(false).red());
    QCOMPARE(disabled.palette().color(QPalette::Disabled, QPalette::Text), hud::captionColor(false));
    // The border fades with it.
    const QPoint border(40, 0);
    QVERIFY2(
        off.pixelColor(border).alpha() < on.pixelColor(border).alpha(),
        qPrintable(QString("%1 %2").arg(off.pixelColor(border).alpha()).arg(on.pixelColor(border).alpha())));
    // Faded does not mean gone: an alpha of 0 would pass the comparison above.
    QVERIFY(off.pixelColor(border).alpha() > 0);
}

QTEST_MAIN(TestHUDTextField)
#include "test_hudtextfield.moc"
