#include "HudTestUtil.h"

#include "widgets/HUDCheckbox.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

class TestHUDCheckbox : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openRaisesOnceWithDesignerState_data();
    void openRaisesOnceWithDesignerState();
    void assignmentAlwaysRaises_data();
    void assignmentAlwaysRaises();
    void nestedAssignment_data();
    void nestedAssignment();
    void exclusiveBoxesSettle();
    void click_data();
    void click();
    void pressFlashShowsOldState();
    void guardClearedAfterThrowingHandler();
    void captionColourFollowsEnabled_data();
    void captionColourFollowsEnabled();
};

void TestHUDCheckbox::openRaisesOnceWithDesignerState_data() {
    QTest::addColumn<bool>("designerValue");
    QTest::newRow("off") << false;
    QTest::newRow("on") << true;
}

void TestHUDCheckbox::openRaisesOnceWithDesignerState() {
    QFETCH(bool, designerValue);
    HUDCheckbox box;
    box.setValue(designerValue); // designer values come before the handler is bound
    QList<bool> seen;
    connect(&box, &HUDCheckbox::Action, &box, [&] { seen << box.Value(); });
    box.open();
    QCOMPARE(seen, QList<bool>{designerValue});
}

void TestHUDCheckbox::assignmentAlwaysRaises_data() {
    QTest::addColumn<bool>("initial");
    QTest::addColumn<bool>("assigned");
    QTest::newRow("off to on") << false << true;
    QTest::newRow("on to off") << true << false;
    QTest::newRow("off again") << false << false;
    QTest::newRow("on again") << true << true;
}

void TestHUDCheckbox::assignmentAlwaysRaises() {
    QFETCH(bool, initial);
    QFETCH(bool, assigned);
    HUDCheckbox box;
    box.setValue(initial);
    QList<bool> seen;
    connect(&box, &HUDCheckbox::Action, &box, [&] { seen << box.Value(); });
    box.setValue(assigned);
    QCOMPARE(seen, QList<bool>{assigned});
    QCOMPARE(box.Value(), assigned);
}

// The outer event comes from an assignment, a click or open(); its handler assigns the box once more
// (and that nested event's handler once again).
void TestHUDCheckbox::nestedAssignment_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("expectedActions");
    QTest::addColumn<bool>("expectedValue");
    // Assignment: the nested assignment is ignored, the outer value stays.
    QTest::newRow("inside assignment") << "assign" << 1 << true;
    // Click and open do not set the guard: the first nested assignment is taken, the next ignored.
    QTest::newRow("inside click") << "click" << 2 << false;
    QTest::newRow("inside open") << "open" << 2 << false;
}

void TestHUDCheckbox::nestedAssignment() {
    QFETCH(QString, source);
    QFETCH(int, expectedActions);
    QFETCH(bool, expectedValue);
    HUDCheckbox box;
    box.resize(200, 20);
    if (source == "open") box.setValue(true);
    int actions = 0;
    connect(&box, &HUDCheckbox::Action, &box, [&] {
        ++actions;
        box.setValue(!box.Value());
    });
    if (source == "assign") {
        box.setValue(true);
    } else if (source == "click") {
        hudtest::press(&box); // off -> on
        hudtest::release(&box);
    } else {
        box.open();
    }
    QCOMPARE(actions, expectedActions);
    QCOMPARE(box.Value(), expectedValue);
}

void TestHUDCheckbox::exclusiveBoxesSettle() {
    // Each handler switches the other box off when its own box is on.
    HUDCheckbox a, b;
    a.resize(200, 20);
    b.setValue(true);
    int aActions = 0, bActions = 0;
    connect(&a, &HUDCheckbox::Action, &a, [&] {
        ++aActions;
        b.setValue(!a.Value());
    });
    connect(&b, &HUDCheckbox::Action, &b, [&] {
        ++bActions;
        a.setValue(!b.Value());
    });
    hudtest::press(&a); // a: off -> on
    hudtest::release(&a);
    // a's click sets b off; b's Action sets a on (accepted: a's event came from a click); a's nested
    // Action sets b again, ignored while b's own assignment runs.
    QCOMPARE(aActions, 2);
    QCOMPARE(bActions, 1);
    QVERIFY(a.Value());
    QVERIFY(!b.Value());
}

void TestHUDCheckbox::click_data() {
    QTest::addColumn<bool>("initial");
    QTest::addColumn<QPointF>("releaseAt");
    QTest::newRow("off, inside") << false << QPointF(5, 5);
    QTest::newRow("on, inside") << true << QPointF(5, 5);
    QTest::newRow("off, released outside") << false << QPointF(500, -40);
}

void TestHUDCheckbox::click() {
    QFETCH(bool, initial);
    QFETCH(QPointF, releaseAt);
    HUDCheckbox box;
    box.resize(200, 20);
    box.setValue(initial);
    QSignalSpy spy(&box, &HUDCheckbox::Action);
    hudtest::press(&box);
    QCOMPARE(spy.count(), 0); // toggled silently at mouse-down
    QCOMPARE(box.Value(), !initial);
    hudtest::release(&box, releaseAt);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.Value(), !initial);

    // Other buttons do nothing.
    hudtest::mouse(&box, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    hudtest::mouse(&box, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(box.Value(), !initial);
}

void TestHUDCheckbox::pressFlashShowsOldState() {
    HUDCheckbox box;
    box.resize(200, 20);
    bool pushedDuringFlash = false, valueDuringFlash = true;
    QTimer::singleShot(5, &box, [&] {
        pushedDuringFlash = box.Pushed();
        valueDuringFlash = box.Value();
    });
    hudtest::press(&box);
    QVERIFY(pushedDuringFlash);
    QVERIFY(!valueDuringFlash); // still the old state while the flash shows
    QVERIFY(!box.Pushed());
    QVERIFY(box.Value());
    hudtest::release(&box);
}

void TestHUDCheckbox::guardClearedAfterThrowingHandler() {
    HUDCheckbox box;
    bool fail = true;
    int actions = 0;
    connect(&box, &HUDCheckbox::Action, &box, [&] {
        ++actions;
        if (fail) throw std::runtime_error("handler failed");
    });
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, box.setValue(true));
    fail = false;
    box.setValue(false); // accepted: the guard did not stay set
    QCOMPARE(actions, 2);
    QVERIFY(!box.Value());
}

void TestHUDCheckbox::captionColourFollowsEnabled_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("expected");
    QTest::newRow("enabled") << true << 240;
    QTest::newRow("disabled") << false << 140;
}

void TestHUDCheckbox::captionColourFollowsEnabled() {
    QFETCH(bool, enabled);
    QFETCH(int, expected);
    HUDCheckbox box;
    box.resize(220, 20);
    box.setCaption("Keep Aspect Ratio IIII");
    box.setEnabled(enabled);
    const QImage image = hudtest::render(&box);
    QCOMPARE(hudtest::brightest(image, QRect(20, 0, 200, 20)), expected);

    // The box pictures are the same either way.
    HUDCheckbox other;
    other.resize(220, 20);
    other.setEnabled(!enabled);
    QCOMPARE(hudtest::render(&other).copy(0, 0, 16, 16), image.copy(0, 0, 16, 16));
}

QTEST_MAIN(TestHUDCheckbox)
#include "test_hudcheckbox.moc"
