/*
 * Checks the easing curves that getEaseValue selects by an index from 0 to 30, where t is the
 * position, b the start value, c the change and d the duration. A table pins single points of the
 * curves on the unit scale. Other tests cover both ends, a change of zero, indexes outside the
 * range, and input that gives no finite number. Two tests also call curve functions directly, to
 * pass arguments that getEaseValue does not take. The cases share no state.
 */
#include "widgets/AKEasing.h"

#include <QtTest>

#include <cmath>

class TestAKEasing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void values_data();
    void values();
    void endpoints_data();
    void endpoints();
    void noChangeStaysAtStart();
    void outsideIndexGivesZero_data();
    void outsideIndexGivesZero();
    void backCurvesLeaveTheRange();
    void circPastEndIsNaN();
    void explicitElasticPeriodIsUsed();
};

void TestAKEasing::values_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("expected");
    // b = 0, c = 1, d = 1.
    QTest::newRow("linear half") << 0 << 0.5 << 0.5;
    QTest::newRow("in quad half") << 1 << 0.5 << 0.25;
    QTest::newRow("out quad half") << 2 << 0.5 << 0.75;
    QTest::newRow("in-out quad three quarters") << 3 << 0.75 << 0.875;
    QTest::newRow("in cubic half") << 4 << 0.5 << 0.125;
    QTest::newRow("out cubic half") << 5 << 0.5 << 0.875;
    QTest::newRow("out cubic quarter") << 5 << 0.25 << 0.578125;
    QTest::newRow("in-out cubic quarter") << 6 << 0.25 << 0.0625;
    QTest::newRow("in quart half") << 7 << 0.5 << 0.0625;
    QTest::newRow("out quart half") << 8 << 0.5 << 0.9375;
    QTest::newRow("in-out quart quarter") << 9 << 0.25 << 0.03125;
    QTest::newRow("in quint half") << 10 << 0.5 << 0.03125;
    QTest::newRow("out quint half") << 11 << 0.5 << 0.96875;
    QTest::newRow("in-out quint three quarters") << 12 << 0.75 << 0.984375;
    QTest::newRow("in sine half") << 13 << 0.5 << 1 - std::sqrt(0.5);
    QTest::newRow("out sine half") << 14 << 0.5 << std::sqrt(0.5);
    QTest::newRow("in-out sine half") << 15 << 0.5 << 0.5;
    // In expo is 2^(10 * (t - 1)), here 2^-5 = 0.03125. The in-out form runs the same curve at
    // half scale, so at a quarter it gives 0.03125 / 2 = 0.015625.
    QTest::newRow("in expo half") << 16 << 0.5 << 0.03125;
    QTest::newRow("out expo half") << 17 << 0.5 << 0.96875;
    QTest::newRow("in-out expo quarter") << 18 << 0.25 << 0.015625;
    QTest::newRow("in circ half") << 19 << 0.5 << 1 - std::sqrt(0.75);
    QTest::newRow("out circ half") << 20 << 0.5 << std::sqrt(0.75);
    QTest::newRow("in-out circ half") << 21 << 0.5 << 0.5;
    QTest::newRow("in elastic half") << 22 << 0.5 << -0.015625;
    QTest::newRow("out elastic half") << 23 << 0.5 << 1.015625;
    // With period 0.3 and a shift of a quarter period, 0.075: 1 + 2^-1 * sin(2 * pi * 0.025 / 0.3)
    // = 1 + 0.5 * 0.5 = 1.25, well past the end value.
    QTest::newRow("out elastic tenth") << 23 << 0.1 << 1.25;
    QTest::newRow("in-out elastic half") << 24 << 0.5 << 0.5;
    // With an overshoot of 1.70158: 0.5^2 * (2.70158 * 0.5 - 1.70158) = -0.0876975. The out row is
    // 1 minus this.
    QTest::newRow("in back half") << 25 << 0.5 << -0.0876975;
    QTest::newRow("out back half") << 26 << 0.5 << 1.0876975;
    QTest::newRow("in-out back half") << 27 << 0.5 << 0.5;
    // In bounce mirrors out bounce: 1 - 0.765625 = 0.234375. The in-out row at a quarter is half
    // of that.
    QTest::newRow("in bounce half") << 28 << 0.5 << 0.234375;
    QTest::newRow("out bounce half") << 29 << 0.5 << 0.765625;
    QTest::newRow("in-out bounce quarter") << 30 << 0.25 << 0.1171875;
}

void TestAKEasing::values() {
    QFETCH(int, index);
    QFETCH(double, t);
    QFETCH(double, expected);
    // The roots and sines are rounded, hence a tolerance. The message prints 17 digits, enough to
    // identify the exact double.
    QVERIFY2(std::fabs(AKEasing::getEaseValue(index, t, 0, 1, 1) - expected) < 1e-12,
             qPrintable(QString::number(AKEasing::getEaseValue(index, t, 0, 1, 1), 'g', 17)));
}

void TestAKEasing::endpoints_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i <= 30; ++i)
        QTest::addRow("index %d", i) << i;
}

void TestAKEasing::endpoints() {
    QFETCH(int, index);
    // A falling change and a long duration, so a curve that ignored b, c or d would miss the end
    // value of -447.
    const double b = 3, c = -450, d = 1'000'000;
    QVERIFY(std::fabs(AKEasing::getEaseValue(index, 0, b, c, d) - b) < 1e-9);
    QVERIFY(std::fabs(AKEasing::getEaseValue(index, d, b, c, d) - (b + c)) < 1e-9);
    // The expo, elastic and bounce curves meet both ends exactly.
    if ((index >= 16 && index <= 18) || (index >= 22 && index <= 24) || index >= 28) {
        // QCOMPARE on doubles allows a relative difference of about 1e-12, which is tighter here
        // than the 1e-9 above.
        QCOMPARE(AKEasing::getEaseValue(index, 0, b, c, d), b);
        QCOMPARE(AKEasing::getEaseValue(index, d, b, c, d), b + c);
    }
}

void TestAKEasing::noChangeStaysAtStart() {
    // The step 0.125 is exact in binary, so t reaches 1.0 itself.
    for (int index = 0; index <= 30; ++index)
        for (double t = 0; t <= 1.0; t += 0.125)
            QVERIFY2(std::fabs(AKEasing::getEaseValue(index, t, 7, 0, 1) - 7) < 1e-12,
                     qPrintable(QStringLiteral("index %1 t %2").arg(index).arg(t)));
}

void TestAKEasing::outsideIndexGivesZero_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("31") << 31;
    QTest::newRow("-1") << -1;
    QTest::newRow("1000") << 1000;
}

void TestAKEasing::outsideIndexGivesZero() {
    QFETCH(int, index);
    // The start value is 10, so a result of 0 cannot be mistaken for "stay at the start".
    QCOMPARE(AKEasing::getEaseValue(index, 0.5, 10, 1, 1), 0.0);
}

void TestAKEasing::backCurvesLeaveTheRange() {
    double low = 1, high = 0;
    for (int i = 0; i <= 100; ++i) {
        low = std::min(low, AKEasing::getEaseValue(25, i / 100.0, 0, 1, 1));
        high = std::max(high, AKEasing::getEaseValue(26, i / 100.0, 0, 1, 1));
    }
    // In back dips to about -0.1 near t = 0.42, and out back mirrors that to about 1.1. The bounds
    // leave room for the sampling step of 0.01.
    QVERIFY(low < -0.09 && low > -0.11);
    QVERIFY(high > 1.09 && high < 1.11);
    // An overshoot of 0 is used as given: a plain cubic.
    QCOMPARE(AKEasing::easeInBack(0.5, 0, 1, 1, 0), 0.125);
}

void TestAKEasing::circPastEndIsNaN() {
    // The position is not clamped to the duration: the root is taken of 1 - 1.5^2 = -1.25. Below,
    // a duration of 0 makes t / d infinite, and that reaches the result.
    QVERIFY(std::isnan(AKEasing::getEaseValue(19, 1.5, 0, 1, 1)));
    QVERIFY(!std::isfinite(AKEasing::getEaseValue(5, 0.5, 0, 1, 0)));
}

void TestAKEasing::explicitElasticPeriodIsUsed() {
    // A period of 0 given to the In form is not the "default" marker: it divides by zero.
    QVERIFY(!std::isfinite(AKEasing::easeInElastic(0.5, 0, 1, 1, -1, 0)));
    QCOMPARE(AKEasing::easeOutElastic(0.5, 0, 1, 1, 0, 0.3), AKEasing::getEaseValue(23, 0.5, 0, 1, 1));
}

QTEST_APPLESS_MAIN(TestAKEasing)
#include "test_akeasing.moc"
