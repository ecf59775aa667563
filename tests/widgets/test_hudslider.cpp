/*
 * Checks how a slider turns positions, assignments and range changes into a whole value, a knob
 * offset and valueChanged reports. Most tests go through Built, which sets the slider up and
 * records its reports, then call open(), clear the record where the opening report would be in the
 * way, act, and compare value, Knobx and record. The position arithmetic rests on a track length
 * of widget width less knob width, so kKnob has to match the real picture. Mouse input and
 * painting go through the hudtest helpers.
 */
#include "HudTestUtil.h"

#include "widgets/BundleResources.h"
#include "widgets/HUDSlider.h"

#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int kKnob = 15; // the knob picture's width, which the arithmetic reads

// Built the way the settings window builds one: Maximum, designer value, final size, then open.
struct Built {
    // The connection made in the constructor captures this, so a Built has to stay where it was
    // constructed; the QObject member already rules out copying it.
    HUDSlider slider;
    QList<float> reports;
    Built(float maximum, int designerValue, int width, int height = 19) {
        slider.setMaximum(maximum);
        slider.setValue(designerValue);
        slider.resize(width, height);
        // Connected last, so reports starts empty and holds what open() and later steps send, not
        // anything sent while the slider was being set up.
        QObject::connect(&slider, &HUDSlider::valueChanged, &slider, [this](float v) { reports << v; });
    }
};

// Both ends are included: range(1, 100) gives 100 entries. A from above to gives an empty list.
QList<float> range(int from, int to) {
    QList<float> out;
    for (int v = from; v <= to; ++v)
        out << float(v);
    return out;
}
} // namespace

class TestHUDSlider : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this first and skips the other tests if it fails, so a picture of another
    // width shows up here and not as a string of wrong knob positions.
    void initTestCase() { QCOMPARE(BundleResources::HUDSliderKnobRound().width(), kKnob); }
    void openReportsOnce_data();
    void openReportsOnce();
    void valueFromPosition_data();
    void valueFromPosition();
    void dragReportsEveryStepOnce();
    void clickWithoutDragChangesNothing();
    void assignmentClamps_data();
    void assignmentClamps();
    void maximumChanges_data();
    void maximumChanges();
    void emptyRange_data();
    void emptyRange();
    void handlerAssignmentIsRecorded();
    void setterSwallowsHandlerException();
    void centreTicks_data();
    void centreTicks();
};

void TestHUDSlider::openReportsOnce_data() {
    QTest::addColumn<int>("designerValue");
    QTest::addColumn<QList<float>>("expected");
    QTest::newRow("designer value reported again") << 80 << QList<float>{80};
    QTest::newRow("zero") << 0 << QList<float>{0};
}

// With width 138 the track is 138 - 15 = 123 pixels, so value 80 puts the knob at 80 x 123 / 100 =
// 98.4.
void TestHUDSlider::openReportsOnce() {
    QFETCH(int, designerValue);
    QFETCH(QList<float>, expected);
    Built b(100, designerValue, 138);
    b.slider.open();
    QCOMPARE(b.reports, expected);
    // Knob placed for the final width: value x track length / range.
    QCOMPARE(b.slider.Knobx(), float(designerValue * (138 - kKnob) / 100.0));
    // Opening again reports again although the value is unchanged, unlike an assignment of the
    // value last reported.
    b.slider.open();
    QCOMPARE(b.reports.size(), expected.size() * 2);
}

void TestHUDSlider::valueFromPosition_data() {
    // 0..100 on a track of 120 (width 135): value = trunc((x - 7.5) clamped to 0..120 x 100 / 120).
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("expected");
    QTest::addColumn<float>("knobx");
    QTest::newRow("far right") << 1000.0 << 100 << 120.0f;
    QTest::newRow("right end exactly") << 127.5 << 100 << 120.0f;
    QTest::newRow("far left") << -50.0 << 0 << 0.0f;
    QTest::newRow("middle") << 67.5 << 50 << 60.0f;
    // 20 - 7.5 = 12.5 pixels gives 10.4, cut to 10. The knob stays at 12.5 under the pointer and
    // does not jump to 12, the exact place of value 10.
    QTest::newRow("fraction dropped") << 20.0 << 10 << 12.5f;
    // 1.1 x 100 / 120 is 0.92 and still counts as 0; in the next row 1.3 gives 1.08, which is 1.
    QTest::newRow("just below a step") << 8.6 << 0 << 1.1f;
    QTest::newRow("one step") << 8.8 << 1 << 1.3f;
}

void TestHUDSlider::valueFromPosition() {
    QFETCH(double, x);
    QFETCH(int, expected);
    QFETCH(float, knobx);
    // The start value 30 is expected by no row, so a drag that had no effect would fail.
    Built b(100, 30, 135);
    b.slider.open();
    hudtest::press(&b.slider);
    hudtest::drag(&b.slider, QPointF(x, 9));
    QCOMPARE(b.slider.value(), expected);
    // Compared with a tolerance, since differences such as 8.6 - 7.5 are not exact in binary.
    QVERIFY(qAbs(b.slider.Knobx() - knobx) < 1e-4f);
}

void TestHUDSlider::dragReportsEveryStepOnce() {
    Built b(100, 0, 135);
    b.slider.open();
    b.reports.clear();
    hudtest::press(&b.slider);
    // A pixel is worth 100 / 120 of a step, so moving one pixel at a time skips no value, but some
    // pixels repeat one: x 10 and 11 both give 2, which may be reported once.
    for (int x = 0; x <= 160; ++x) // runs past the right end
        hudtest::drag(&b.slider, QPointF(x, 9));
    // Zero is missing because open() had already reported it.
    QCOMPARE(b.reports, range(1, 100));
    for (int x = 160; x >= -30; --x) // and back past the left end
        hudtest::drag(&b.slider, QPointF(x, 9));
    QList<float> down = range(0, 99);
    std::reverse(down.begin(), down.end());
    // The first 100 entries are the way up. The way back starts at 99, because 100 was the last
    // value reported.
    QCOMPARE(b.reports.mid(100), down);
    QCOMPARE(b.slider.Knobx(), 0.0f);
}

void TestHUDSlider::clickWithoutDragChangesNothing() {
    Built b(100, 40, 135);
    b.slider.open();
    const float knob = b.slider.Knobx();
    // The knob is at 48 and the press lands well to its right; taken as a position, 120 would give
    // (120 - 7.5) x 100 / 120, or 93.
    hudtest::press(&b.slider, QPointF(120, 9));
    hudtest::release(&b.slider, QPointF(120, 9));
    QCOMPARE(b.slider.value(), 40);
    QCOMPARE(b.slider.Knobx(), knob);
    QCOMPARE(b.reports.size(), 1); // only the open report
}

void TestHUDSlider::assignmentClamps_data() {
    QTest::addColumn<float>("maximum");
    QTest::addColumn<int>("assigned");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");
    QTest::newRow("above maximum") << 200.0f << 250 << 200 << true;
    QTest::newRow("below minimum") << 200.0f << -7 << 0 << true;
    QTest::newRow("inside") << 200.0f << 120 << 120 << true;
    QTest::newRow("the value last reported") << 200.0f << 50 << 50 << false;
    // 90 is cut to 50 before the comparison with the last report, so nothing is sent.
    QTest::newRow("clamped to the value last reported") << 50.0f << 90 << 50 << false;
}

void TestHUDSlider::assignmentClamps() {
    QFETCH(float, maximum);
    QFETCH(int, assigned);
    QFETCH(int, expected);
    QFETCH(bool, reported);
    Built b(maximum, 50, 140);
    b.slider.open();
    b.reports.clear();
    b.slider.setValue(assigned);
    QCOMPARE(b.slider.value(), expected);
    QCOMPARE(b.reports, reported ? QList<float>{float(expected)} : QList<float>{});
    // The track is 125 pixels here: 120 of 200 puts the knob at 75.
    QCOMPARE(b.slider.Knobx(), float(expected * (140.0 - kKnob) / maximum));
}

void TestHUDSlider::maximumChanges_data() {
    QTest::addColumn<float>("newMaximum");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("reported");
    QTest::newRow("lowered below the value") << 40.0f << 40 << true;
    QTest::newRow("raised") << 200.0f << 60 << false;
}

void TestHUDSlider::maximumChanges() {
    QFETCH(float, newMaximum);
    QFETCH(int, expected);
    QFETCH(bool, reported);
    Built b(100, 60, 135);
    b.slider.open();
    b.reports.clear();
    b.slider.setMaximum(newMaximum);
    QCOMPARE(b.slider.value(), expected);
    QCOMPARE(b.reports, reported ? QList<float>{float(expected)} : QList<float>{});
    // Raising the maximum to 200 keeps the value 60 but moves the knob from 72 to 36, so the knob
    // has to be placed again even when nothing is reported.
    QCOMPARE(b.slider.Knobx(), float(expected * 120.0 / newMaximum));
}

void TestHUDSlider::emptyRange_data() {
    // Maximum equal to Minimum: the knob rests at the start and the value is the minimum.
    QTest::addColumn<float>("bound");
    QTest::addColumn<int>("assigned");
    QTest::newRow("0..0, value 0") << 0.0f << 0;
    QTest::newRow("0..0, value 5") << 0.0f << 5;
    QTest::newRow("7..7, value 9") << 7.0f << 9;
}

void TestHUDSlider::emptyRange() {
    QFETCH(float, bound);
    QFETCH(int, assigned);
    // Made without Built, which has no way to set a minimum.
    HUDSlider slider;
    slider.resize(135, 19);
    slider.setMaximum(bound);
    slider.setMinimum(bound);
    slider.setValue(assigned);
    slider.open();
    QCOMPARE(slider.value(), int(bound));
    QCOMPARE(slider.Knobx(), 0.0f);
    hudtest::press(&slider);
    // The drag goes 92.5 pixels along the track, yet with a range of zero there is no ratio to
    // form: value and knob offset have to come out as numbers, not as 0 / 0.
    hudtest::drag(&slider, QPointF(100, 9));
    QCOMPARE(slider.value(), int(bound));
    QVERIFY(!hudtest::render(&slider).isNull());
}

void TestHUDSlider::handlerAssignmentIsRecorded() {
    // A handler that snaps to tens: its assignment is applied and recorded as the last report.
    Built b(100, 0, 135);
    b.slider.open();
    connect(&b.slider, &HUDSlider::valueChanged, &b.slider, [&](float v) {
        // The nested assignment of 40 emits again, and the test on the remainder ends the
        // recursion there. The recording handler was connected first, so it hears 47 before this
        // one answers with 40.
        if (int(v) % 10 != 0) b.slider.setValue(int(v) / 10 * 10);
    });
    b.reports.clear();
    b.slider.setValue(47);
    QCOMPARE(b.slider.value(), 40);
    QCOMPARE(b.reports, (QList<float>{47, 40}));
    b.reports.clear();
    // Silent only if 40 is still held as the last report; an outer setValue that stored 47 after
    // its handlers returned would send 40 again.
    b.slider.setValue(40);
    QCOMPARE(b.reports, QList<float>{});
}

void TestHUDSlider::setterSwallowsHandlerException() {
    Built b(100, 0, 135);
    b.slider.open();
    // Connected after open(), so the assignment below is the first report to meet the throwing
    // handler.
    connect(&b.slider, &HUDSlider::valueChanged, &b.slider,
            [](float) { throw std::runtime_error("handler"); });
    b.slider.setValue(30); // returns normally
    QCOMPARE(b.slider.value(), 30);
}

void TestHUDSlider::centreTicks_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("columns");
    // An even width has no single middle column: columns 0 to 137 centre on 68.5, so the tick
    // takes 68 and 69.
    QTest::newRow("even width 138") << 138 << QList<int>{68, 69};
    QTest::newRow("odd width 139") << 139 << QList<int>{69};
    QTest::newRow("even width 124") << 124 << QList<int>{61, 62};
}

void TestHUDSlider::centreTicks() {
    QFETCH(int, width);
    QFETCH(QList<int>, columns);
    const int height = 19;
    for (bool marker : {true, false}) {
        Built b(200, 0, width, height); // knob at the left, clear of the middle
        b.slider.setShowCenterMarker(marker);
        b.slider.open();
        const QImage image = hudtest::render(&b.slider);
        const QColor tick(160, 160, 160);
        // Two more columns on each side are looked at, so a tick that is too wide or off centre
        // fails as well.
        for (int x = columns.first() - 2; x <= columns.last() + 2; ++x) {
            for (int y = 0; y < height; ++y) {
                // With height 19 the tick covers rows 11 to 15. Without the marker no pixel in
                // these columns may have the tick colour.
                const bool inTick = marker && columns.contains(x) && y >= height - 8 && y <= height - 4;
                QVERIFY2((image.pixelColor(x, y) == tick) == inTick,
                         qPrintable(QString("x %1 y %2 marker %3").arg(x).arg(y).arg(marker)));
            }
        }
    }
}

QTEST_MAIN(TestHUDSlider)
#include "test_hudslider.moc"
