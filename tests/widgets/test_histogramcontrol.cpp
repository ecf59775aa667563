// The levels histogram control: which press grabs which arrow, how a drag moves and stops it, the
// order of its events, and where it paints bars, strips and arrows.
#include "HudTestUtil.h"

#include "widgets/HistogramControl.h"

#include <QTest>

namespace {

using Range = std::shared_ptr<imaging::UInt8Range>;

Range range(int minimum, int maximum) {
    return std::make_shared<imaging::UInt8Range>(
        imaging::UInt8Range{std::uint8_t(minimum), std::uint8_t(maximum)});
}

// The settings window's control, 290 x 273, with every event it raises written down in order.
struct Control {
    HistogramControl h;
    QStringList events;
    Range in = range(0, 255), out = range(0, 255);
    explicit Control(bool live = true) {
        h.resize(290, 273);
        h.setLivePreview(live);
        QObject::connect(&h, &HistogramControl::InputRangeChanged, &h,
                         [this](int a, int b) { events << QString("in %1..%2").arg(a).arg(b); });
        QObject::connect(&h, &HistogramControl::OutputRangeChanged, &h,
                         [this](int a, int b) { events << QString("out %1..%2").arg(a).arg(b); });
        QObject::connect(&h, &HistogramControl::UpdatePreview, &h, [this] { events << "preview"; });
    }
    void set(const Range& i, const Range& o) {
        in = i, out = o;
        h.SetHistogram(nullptr, in, out);
        events.clear();
    }
    // Press at (x, y), move to x + each step in turn, release there.
    void drag(int x, int y, const QList<int>& steps) {
        hudtest::press(&h, QPointF(x, y));
        int at = x;
        for (int s : steps)
            hudtest::drag(&h, QPointF(at = x + s, y));
        hudtest::release(&h, QPointF(at, y));
    }
};

imaging::ImageChannelHistogram counts(std::initializer_list<std::pair<int, std::uint64_t>> levels) {
    std::array<std::uint64_t, 256> c{};
    for (auto [level, n] : levels)
        c[size_t(level)] = n;
    return imaging::ImageChannelHistogram(c);
}

} // namespace

class TestHistogramControl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setHistogramNotifiesInThenOut();
    void pressGrabsArrow_data();
    void pressGrabsArrow();
    void dragClampsAndStops_data();
    void dragClampsAndStops();
    void dragEventsInOrder();
    void withoutLivePreviewOnlyTheRelease();
    void withoutRangesNothingFails();
    void paintsBarsStripsAndArrows();
};

void TestHistogramControl::setHistogramNotifiesInThenOut() {
    Control c;
    c.h.SetHistogram(nullptr, range(3, 200), range(10, 250));
    QCOMPARE(c.events, (QStringList{"in 3..200", "preview", "out 10..250", "preview"}));
    // The control keeps the caller's objects, not copies.
    Range in = range(0, 255);
    c.h.SetHistogram(nullptr, in, range(0, 255));
    QCOMPARE(c.h.InputRange().get(), in.get());
}

void TestHistogramControl::pressGrabsArrow_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QString>("moved"); // what a drag 5 to the right changes; "" nothing
    // Input 20..100, output 50..50; H = 273: input hit rows 201..213, output 249..261.
    QTest::newRow("input min, left edge of its columns") << 26 << 207 << "in 25..100";
    QTest::newRow("input min, right edge") << 34 << 207 << "in 25..100";
    QTest::newRow("one column left of input min") << 25 << 207 << "";
    QTest::newRow("one column right of input min") << 35 << 207 << "";
    QTest::newRow("input max") << 110 << 207 << "in 20..105";
    QTest::newRow("input hit row top") << 30 << 201 << "in 25..100";
    QTest::newRow("input hit row bottom") << 30 << 213 << "in 25..100";
    QTest::newRow("above the input hit row") << 30 << 200 << "";
    QTest::newRow("below the input hit row") << 30 << 214 << "";
    // Equal ends: the minimum is grabbed, and it cannot pass the maximum.
    QTest::newRow("equal output ends grab the minimum") << 60 << 255 << "";
    QTest::newRow("output hit row bottom") << 60 << 261 << "";
    QTest::newRow("between the rows") << 60 << 230 << "";
}

void TestHistogramControl::pressGrabsArrow() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QString, moved);
    Control c;
    c.set(range(20, 100), range(50, 50));
    c.drag(x, y, {5});
    QCOMPARE(c.events.isEmpty() ? QString() : c.events.first(), moved);
    // The minimum of equal ends moves down, never up.
    if (y >= 249 && y <= 261) {
        c.drag(x, y, {-5});
        QCOMPARE(c.events.first(), QString("out 45..50"));
    }
}

void TestHistogramControl::dragClampsAndStops_data() {
    QTest::addColumn<int>("x"); // the press, on an arrow
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::newRow("min far left stops at 0") << 60 << -400 << 0 << 200;
    QTest::newRow("min right stops at the max") << 60 << 400 << 200 << 200;
    QTest::newRow("max far right stops at 255") << 210 << 400 << 50 << 255;
    QTest::newRow("max left stops at the min") << 210 << -400 << 50 << 50;
    QTest::newRow("min by 7") << 60 << 7 << 57 << 200;
}

void TestHistogramControl::dragClampsAndStops() {
    QFETCH(int, x);
    QFETCH(int, dx);
    QFETCH(int, min);
    QFETCH(int, max);
    Control c;
    c.set(range(50, 200), range(0, 255));
    c.drag(x, 207, {dx});
    QCOMPARE(int(c.in->Minimum), min); // written into the caller's object
    QCOMPARE(int(c.in->Maximum), max);
}

void TestHistogramControl::dragEventsInOrder() {
    Control c;
    c.set(range(50, 200), range(0, 255));
    // Two steps that change the value, one that does not, then back to where the press was.
    c.drag(60, 207, {3, 5, 5, 0});
    QCOMPARE(c.events,
             (QStringList{"in 53..200", "preview", "in 55..200", "preview", "in 50..200", "preview"}));
    // Moved and released elsewhere: one more preview at the release.
    c.events.clear();
    c.drag(60, 207, {10});
    QCOMPARE(c.events, (QStringList{"in 60..200", "preview", "preview"}));
    // The output side raises its own event.
    c.events.clear();
    c.drag(265, 255, {-15});
    QCOMPARE(c.events, (QStringList{"out 0..240", "preview", "preview"}));
}

void TestHistogramControl::withoutLivePreviewOnlyTheRelease() {
    Control c(false);
    c.set(range(50, 200), range(0, 255));
    c.drag(60, 207, {4});
    QCOMPARE(c.events, (QStringList{"in 54..200", "preview"}));
    c.events.clear();
    c.h.NotifyUpdatePreview();
    QCOMPARE(c.events, QStringList{"preview"});
}

void TestHistogramControl::withoutRangesNothingFails() {
    Control c;
    QVERIFY(!c.h.NotifyInputValueChanged());
    QVERIFY(!c.h.NotifyOutputValueChanged());
    c.drag(10, 207, {20});
    c.drag(10, 255, {20});
    QVERIFY(c.events.isEmpty());
    const QImage image = hudtest::render(&c.h);
    QCOMPARE(image.pixelColor(10 + 128, 273 - 55), QColor(128, 128, 128)); // the input strip
    QCOMPARE(image.pixelColor(10, 273 - 64).alpha(), 0);                   // no arrow
}

void TestHistogramControl::paintsBarsStripsAndArrows() {
    Control c;
    c.h.setArrowColor(QColor(0xDB, 0xDB, 0xDB));
    c.h.setRedForeColor(QColor(255, 0, 0));
    c.h.setType(1);
    // Level 100 holds the largest count, level 101 half of it, level 102 none.
    auto hist = std::make_shared<const imaging::ImageChannelHistogram>(counts({{100, 1000}, {101, 500}}));
    c.h.SetHistogram(hist, range(40, 180), range(0, 255));
    const QImage image = hudtest::render(&c.h);
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    const QColor red(255, 0, 0), arrow(0xDB, 0xDB, 0xDB);
    // A full bar reaches row 35, half a bar row 115 (H = 273, both down to row 198).
    QCOMPARE(at(110, 35), red);
    QCOMPARE(at(110, 34).alpha(), 0);
    QCOMPARE(at(110, 198), red);
    QCOMPARE(at(111, 115), red);
    QCOMPARE(at(111, 114).alpha(), 0);
    QCOMPARE(at(112, 198).alpha(), 0);
    // The red strips run dark to bright; the output strip at the bottom.
    QCOMPARE(at(10 + 200, 273 - 55), QColor(200, 0, 0));
    QCOMPARE(at(10 + 7, 273 - 5), QColor(7, 0, 0));
    // Input arrows: tip at (min + 10, H - 62), 7 wide at row H - 66.
    QCOMPARE(at(50, 273 - 62), arrow);
    QCOMPARE(at(47, 273 - 66), arrow);
    QCOMPARE(at(53, 273 - 66), arrow);
    QCOMPARE(at(47, 273 - 62).alpha(), 0);
    QCOMPARE(at(190, 273 - 62), arrow);
    // Type 5 draws like blue.
    c.h.setType(5);
    QCOMPARE(hudtest::render(&c.h).pixelColor(10 + 200, 273 - 55), QColor(0, 0, 200));
}

QTEST_MAIN(TestHistogramControl)
#include "test_histogramcontrol.moc"
