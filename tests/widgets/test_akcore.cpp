/*
 * Drives the AKCore animation scheduler on a fake microsecond clock: the tests move gNow and call
 * AKCore::Tick() by hand, so every frame falls at an exact time. Animate() lists a task for a
 * widget or, by default, chains it behind the one already listed for that widget. A task's first
 * tick starts it and takes its original rectangle, later ticks draw frames, and a tick at or past
 * its duration applies the target, calls the delegate and lists the next task. The task list and
 * its timer are shared by all tests, so cleanup() has to empty them before the next test starts.
 */
#include "widgets/AKCore.h"
#include "widgets/AKTimer.h"
#include "TestWaits.h"

#include <QWidget>
#include <QtTest>

#include <cmath>
#include <stdexcept>

namespace {
// Fake time in microseconds. At namespace scope, the captureless lambda given to AKTimer::setClock
// can read it.
double gNow = 0;
constexpr double kT0 = 5'000'000; // any non-zero origin

void setNow(double microseconds) {
    gNow = microseconds;
}

// Records every geometry the widget passes through.
class Recorder : public QObject {
public:
    explicit Recorder(QWidget* w) : mWidget(w) { w->installEventFilter(this); }
    QList<QRect> seen;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // Reads the widget's geometry instead of the event, so a move and a resize both yield a
        // full rectangle.
        if (o == mWidget && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
            seen.append(mWidget->geometry());
        // False lets the event carry on to the widget; true would swallow it.
        return false;
    }

private:
    QWidget* mWidget;
};

// A task without an item that completes when told to.
class FlagTask : public AKTask {
public:
    // The base class accepts a null item, unlike AKMoveTask, which throws. Such a task has no
    // widget to conflict over.
    FlagTask() : AKTask(nullptr) {}
    bool done = false;
    int frames = 0;
    int finals = 0;
    bool HasCompleted() const override { return done; }
    // Counts ordinary frames and the closing call apart, so a test can tell a throttled frame from
    // a completion.
    void Perform(bool final) override { final ? ++finals : ++frames; }
};
} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each row
// gets a fresh panel and an empty task list. A slot ending in _data fills the table for the slot
// of the same name.
class TestAKCore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void frames_data();
    void frames();
    void slideOfTheOutputSheet();
    void secondAnimationWaitsAndStartsFromFirstEnd();
    void chainKeepsRunOrder();
    void replacementDropsTheChain();
    void otherActionRunsBeside();
    void notFiniteFramesAreSkipped_data();
    void notFiniteFramesAreSkipped();
    void framesAreAtLeastAFramePeriodApart();
    void completionDelegateAndCancel();
    void throwingDelegateIsContained();
    void nullItems();
    void contentRectOfWindowAndControl();

private:
    // Owns mPanel, so deleting it in cleanup() frees both.
    QWidget* mParent = nullptr;
    QWidget* mPanel = nullptr;
};

void TestAKCore::initTestCase() {
    // Installed once for the whole run; init() only rewinds the time it returns.
    AKTimer::setClock([] { return gNow; });
}

void TestAKCore::init() {
    setNow(kT0);
    mParent = new QWidget;
    mParent->resize(1200, 800);
    mPanel = new QWidget(mParent);
    mPanel->setGeometry(0, 0, 600, 400);
}

void TestAKCore::cleanup() {
    // Cancelling the front task must take it off the list, or this loop would not end. Tasks go
    // before the widgets they point at are deleted.
    while (!AKCore::Tasks().empty())
        AKCore::Cancel(AKCore::Tasks().front());
    AKCore::Tick(); // an empty list stops the timer
    QVERIFY(!AKCore::AnimTimer());
    delete mParent;
}

void TestAKCore::frames_data() {
    QTest::addColumn<QRect>("start");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<int>("easing");
    QTest::addColumn<double>("at");
    QTest::addColumn<QRect>("expected");
    const QRect panel(0, 0, 600, 400);
    // Easing 5 matches 1 - (1 - t)^3: at 0.25 that is 0.578125, times -450 gives -260.15625.
    // Positions round down, towards minus infinity, hence -261 and not -260.
    QTest::newRow("slide at 0.25: floor of -260.15625")
        << panel << QRect(-450, 0, 600, 400) << 5 << 0.25 << QRect(-261, 0, 600, 400);
    QTest::newRow("slide at 0.5: floor of -393.75")
        << panel << QRect(-450, 0, 600, 400) << 5 << 0.5 << QRect(-394, 0, 600, 400);
    // Sizes round up where positions round down: 100 + 100/3 = 133.3 becomes 134.
    QTest::newRow("linear width at a third: ceiling of 133.3")
        << QRect(10, 10, 100, 50) << QRect(10, 10, 200, 50) << 0 << 1.0 / 3 << QRect(10, 10, 134, 50);
    // The 0 replaces the whole value, not just the travelled part: x becomes 0 although it started
    // at 10. The final frame still lands on the target.
    QTest::newRow("unknown easing gives 0 on every side")
        << QRect(10, 10, 100, 50) << QRect(40, 40, 200, 80) << 99 << 0.5 << QRect(0, 0, 0, 0);
    // Only the height differs, so only it is eased: 50 + 40 * 0.875 = 85.
    QTest::newRow("unchanged sides keep their value")
        << QRect(5, 7, 100, 50) << QRect(5, 7, 100, 90) << 5 << 0.5 << QRect(5, 7, 100, 85);
}

void TestAKCore::frames() {
    QFETCH(QRect, start);
    QFETCH(QRect, target);
    QFETCH(int, easing);
    QFETCH(double, at);
    QFETCH(QRect, expected);
    mPanel->setGeometry(start);
    auto task = AKCore::Animate(mPanel, target, 1.0, easing);
    QVERIFY(task);
    // Starts the task at kT0. Without this tick the later one would be the start, and no time
    // would have elapsed in it.
    AKCore::Tick();
    QVERIFY(task->HasStarted());
    QCOMPARE(*task->OriginalRect(), start);
    setNow(kT0 + at * 1'000'000);
    AKCore::Tick();
    QCOMPARE(mPanel->geometry(), expected);
    // Exactly the full duration already counts as complete; the clock need not go past it.
    setNow(kT0 + 1'000'000);
    AKCore::Tick();
    QCOMPARE(mPanel->geometry(), target);
    QVERIFY(AKCore::Tasks().empty());
}

void TestAKCore::slideOfTheOutputSheet() {
    auto task = AKCore::Animate(mPanel, QRect(-450, 0, 600, 400), 1.0, 5);
    QCOMPARE(AKCore::Tasks().size(), std::size_t(1));
    QVERIFY(AKCore::AnimTimer());
    // The timer ticks every 3 ms, more often than frames are drawn; the frame period is enforced
    // inside the tick.
    QCOMPARE(AKCore::AnimTimer()->interval(), 3);
    QVERIFY(AKCore::AnimTimer()->isActive());

    AKCore::Tick(); // start and first frame in the same tick
    QCOMPARE(mPanel->x(), 0);
    // The eased fractions are 0.578125, 0.875 and 0.984375 of -450, that is -260.16, -393.75 and
    // -442.97, each rounded down.
    for (const auto& [at, left] : {std::pair{250'000.0, -261}, {500'000.0, -394}, {750'000.0, -443}}) {
        setNow(kT0 + at);
        AKCore::Tick();
        QCOMPARE(mPanel->x(), left);
    }
    // A frame a little past the end, then the final frame of the same tick.
    setNow(kT0 + 1'004'000);
    AKCore::Tick();
    QCOMPARE(mPanel->geometry(), QRect(-450, 0, 600, 400));
    QVERIFY(AKCore::Tasks().empty());
    QVERIFY(!AKCore::AnimTimer()); // idle again: no timer fires
}

void TestAKCore::secondAnimationWaitsAndStartsFromFirstEnd() {
    auto first = AKCore::Animate(mPanel, QRect(-450, 0, 600, 400), 1.0, 5);
    AKCore::Tick();
    setNow(kT0 + 300'000);
    AKCore::Tick();
    // The panel is still moving here, so its present position must not become the second task's
    // origin; that is read only when the task starts.
    auto second = AKCore::Animate(mPanel, QRect(-450, 100, 600, 300), 1.0, 0);
    QCOMPARE(AKCore::Tasks().size(), std::size_t(1));
    QCOMPARE(first->NextTask(), AKTaskPtr(second));
    QVERIFY(!second->HasStarted());

    setNow(kT0 + 1'000'000);
    AKCore::Tick(); // first completes; second is listed and waits for the next tick
    QCOMPARE(mPanel->geometry(), QRect(-450, 0, 600, 400));
    QCOMPARE(AKCore::Tasks().size(), std::size_t(1));
    QCOMPARE(AKCore::Tasks().front(), AKTaskPtr(second));
    QVERIFY(!second->HasStarted());

    // One timer interval of 3 ms after the first task ended. The second task's duration counts
    // from this tick, not from when it was queued or listed.
    const double secondStart = kT0 + 1'003'000;
    setNow(secondStart);
    AKCore::Tick();
    QVERIFY(second->HasStarted());
    QCOMPARE(*second->OriginalRect(), QRect(-450, 0, 600, 400));
    setNow(secondStart + 500'000);
    AKCore::Tick();
    // Halfway and linear: y goes from 0 to 100 and gives 50, the height from 400 to 300 and gives
    // 350.
    QCOMPARE(mPanel->geometry(), QRect(-450, 50, 600, 350));
    setNow(secondStart + 1'000'000);
    AKCore::Tick();
    QCOMPARE(mPanel->geometry(), QRect(-450, 100, 600, 300));
    QVERIFY(AKCore::Tasks().empty());
}

void TestAKCore::chainKeepsRunOrder() {
    auto a = AKCore::Animate(mPanel, QRect(10, 0, 600, 400), 0.1, 0);
    auto b = AKCore::Animate(mPanel, QRect(20, 0, 600, 400), 0.1, 0);
    auto c = AKCore::Animate(mPanel, QRect(30, 0, 600, 400), 0.1, 0);
    QCOMPARE(a->NextTask(), AKTaskPtr(b));
    QCOMPARE(b->NextTask(), AKTaskPtr(c));
    QList<int> ends;
    for (const auto& t : {a, b, c})
        t->OnCompleteAction = [&ends, this](const AKTaskPtr&) { ends.append(mPanel->x()); };
    // Each 100 ms task takes three ticks 60 ms apart: start, a frame at 60 ms and the end at 120
    // ms. Three tasks need nine ticks, so the limit of 12 only stops a chain that never finishes.
    for (int step = 1; step <= 12 && !AKCore::Tasks().empty(); ++step) {
        AKCore::Tick();
        setNow(gNow + 60'000);
    }
    QCOMPARE(ends, (QList<int>{10, 20, 30}));
}

void TestAKCore::replacementDropsTheChain() {
    auto first = AKCore::Animate(mPanel, QRect(-450, 0, 600, 400), 1.0, 0);
    // With 1 on the listed task, a new animation of the same widget cancels it instead of queuing
    // behind it.
    first->ConflictResolutionAction = 1;
    AKCore::Tick();
    setNow(kT0 + 500'000);
    AKCore::Tick();
    QCOMPARE(mPanel->x(), -225);
    // What waits behind the replaced task goes with it.
    auto queued = std::make_shared<AKMoveTask>(mPanel, QRect(0, 0, 10, 10), 1.0, 0);
    // Linked by hand, since Animate() would replace the first task here rather than queue behind
    // it.
    first->setNextTask(queued);
    bool firstCompleted = false;
    first->OnCompleteAction = [&](const AKTaskPtr&) { firstCompleted = true; };

    auto replacement = AKCore::Animate(mPanel, QRect(100, 0, 600, 400), 1.0, 0);
    QCOMPARE(AKCore::Tasks().size(), std::size_t(1));
    QCOMPARE(AKCore::Tasks().front(), AKTaskPtr(replacement));
    QCOMPARE(mPanel->x(), -225); // no final frame for the cancelled task

    setNow(kT0 + 600'000);
    AKCore::Tick();
    // The replacement sets off from where the cancelled task left the panel, halfway at -225, and
    // its second runs from 600 ms, so it ends at 1,600 ms.
    QCOMPARE(*replacement->OriginalRect(), QRect(-225, 0, 600, 400));
    setNow(kT0 + 1'600'000);
    AKCore::Tick();
    QCOMPARE(mPanel->x(), 100);
    QVERIFY(AKCore::Tasks().empty());
    QVERIFY(!firstCompleted);
    QVERIFY(!queued->HasStarted());
}

void TestAKCore::otherActionRunsBeside() {
    auto first = AKCore::Animate(mPanel, QRect(0, 0, 600, 100), 1.0, 0);
    // With 2, the new task is listed next to the running one, and both write the same widget.
    first->ConflictResolutionAction = 2;
    auto second = AKCore::Animate(mPanel, QRect(300, 0, 600, 400), 1.0, 0);
    QCOMPARE(AKCore::Tasks().size(), std::size_t(2));
    AKCore::Tick();
    setNow(kT0 + 500'000);
    AKCore::Tick();
    // Both frame in list order: the later task's frame is the one left standing.
    QCOMPARE(mPanel->geometry(), QRect(150, 0, 600, 400));
    // Neither has an item, so they conflict with nothing, not even each other: the list grows from
    // two to four.
    auto itemless1 = std::make_shared<FlagTask>();
    auto itemless2 = std::make_shared<FlagTask>();
    AKCore::Run(itemless1);
    AKCore::Run(itemless2);
    QCOMPARE(AKCore::Tasks().size(), std::size_t(4));
}

void TestAKCore::notFiniteFramesAreSkipped_data() {
    QTest::addColumn<double>("duration");
    QTest::addColumn<int>("easing");
    QTest::addColumn<double>("frameAt");
    // Elapsed 0 over duration 0 is not a number, so the frame is skipped and the final one sets
    // the target.
    QTest::newRow("zero duration") << 0.0 << 5 << 0.0;
    // At 1.2 of the duration the circular curve takes the square root of 1 - 1.44, a negative
    // number. The tick that ends a task still tries an ordinary frame first, which is how the
    // curve gets a time past its end.
    QTest::newRow("circular ease-in past its end") << 1.0 << 19 << 1'200'000.0;
}

void TestAKCore::notFiniteFramesAreSkipped() {
    QFETCH(double, duration);
    QFETCH(int, easing);
    QFETCH(double, frameAt);
    const QRect start(0, 0, 600, 400), target(-450, 20, 500, 300);
    Recorder recorder(mPanel);
    auto task = AKCore::Animate(mPanel, target, duration, easing);
    // The zero-duration task starts and ends in a single tick; the other needs a start tick before
    // the clock moves.
    if (frameAt > 0) {
        AKCore::Tick();
        setNow(kT0 + frameAt);
    }
    AKCore::Tick();
    QVERIFY(AKCore::Tasks().empty());
    QCOMPARE(mPanel->geometry(), target);
    // Every place the panel passed through is a real frame, never a garbage conversion.
    for (const QRect& r : recorder.seen)
        QVERIFY2(
            r == target || (r.x() <= 0 && r.x() >= -450 && r.width() >= 500 && r.width() <= 600),
            qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
}

void TestAKCore::framesAreAtLeastAFramePeriodApart() {
    auto task = std::make_shared<FlagTask>();
    AKCore::Run(task);
    AKCore::Tick();
    QCOMPARE(task->frames, 1);
    // 10 ms after the first frame is too soon for another; 17 ms is enough.
    setNow(kT0 + 10'000);
    AKCore::Tick();
    QCOMPARE(task->frames, 1);
    setNow(kT0 + 17'000);
    AKCore::Tick();
    QCOMPARE(task->frames, 2);
    // The clock stays put: completion does not wait for the next frame period.
    task->done = true;
    AKCore::Tick();
    QCOMPARE(task->finals, 1);
    QVERIFY(AKCore::Tasks().empty());
}

void TestAKCore::completionDelegateAndCancel() {
    auto task = AKCore::Animate(mPanel, QRect(50, 0, 600, 400), 0.5, 0);
    AKTaskPtr completedWith;
    task->OnCompleteAction = [&](const AKTaskPtr& t) { completedWith = t; };
    auto queued = AKCore::Animate(mPanel, QRect(60, 0, 600, 400), 0.5, 0);
    AKCore::Cancel(queued); // only queued: changes nothing
    QCOMPARE(task->NextTask(), AKTaskPtr(queued));
    AKCore::Cancel(std::make_shared<FlagTask>()); // not listed at all
    QCOMPARE(AKCore::Tasks().size(), std::size_t(1));
    AKCore::Tick();
    setNow(kT0 + 500'000);
    AKCore::Tick();
    QCOMPARE(completedWith, AKTaskPtr(task));

    // The first task's end put this one on the list, so the same call that did nothing before now
    // removes it. The panel stays at 50, not 60.
    AKCore::Cancel(queued); // now listed: removed without a final frame
    QVERIFY(AKCore::Tasks().empty());
    QCOMPARE(mPanel->x(), 50);
}

void TestAKCore::throwingDelegateIsContained() {
    auto task = AKCore::Animate(mPanel, QRect(50, 0, 600, 400), 0.0, 0);
    task->OnCompleteAction = [](const AKTaskPtr&) { throw std::runtime_error("boom"); };
    // Must be registered before the tick that logs the warning; the test also fails if the message
    // never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("Animation task \\d+ failed and was dropped: boom"));
    AKCore::Tick();
    // The final frame is applied before the delegate runs, so the throw costs neither the target
    // position nor the timer's shutdown.
    QCOMPARE(mPanel->x(), 50);
    QVERIFY(AKCore::Tasks().empty());
    QVERIFY(!AKCore::AnimTimer());
}

void TestAKCore::nullItems() {
    // The factory functions answer a null widget with a null task and start no timer, while the
    // AKMoveTask constructors throw.
    QVERIFY(!AKCore::Animate(nullptr, QRect(0, 0, 1, 1), 1.0, 5));
    QVERIFY(!AKCore::AnimTimer());
    QVERIFY(!AKCore::NewMoveTask(nullptr));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, AKMoveTask(nullptr));
    try {
        AKMoveTask(nullptr, QRect(), 1, 0);
        QFAIL("no exception for a null item");
    } catch (const std::invalid_argument& e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("AKTask must receive a non-nil item to animate."));
    }
    AKCore::Run(nullptr);
    QVERIFY(AKCore::Tasks().empty());

    // An item destroyed mid-run: frames do nothing, the task still ends.
    auto* doomed = new QWidget(mParent);
    auto task = AKCore::Animate(doomed, QRect(9, 9, 9, 9), 0.5, 0);
    AKCore::Tick();
    // Deleted after the task has started, so the next two ticks, a frame and the end, both meet a
    // missing widget.
    delete doomed;
    setNow(kT0 + 200'000);
    AKCore::Tick();
    setNow(kT0 + 500'000);
    AKCore::Tick();
    QVERIFY(AKCore::Tasks().empty());
}

void TestAKCore::contentRectOfWindowAndControl() {
    const auto made = AKCore::NewMoveTask(mPanel);
    // A new move task defaults to the widget's current geometry with no duration.
    QCOMPARE(made->NewRect, QRect(0, 0, 600, 400));
    QCOMPARE(made->Duration, 0.0);
    QCOMPARE(made->EasingMethod, 0);

    QWidget window;
    window.setGeometry(100, 120, 320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(*AKCore::ContentRect(&window), window.geometry());
    QVERIFY(AKCore::setContentRect(&window, QRect(140, 150, 300, 200)));
    // The window system may apply a new geometry later, so the comparison is retried until it
    // matches or time runs out.
    QTRY_COMPARE_WITH_TIMEOUT(window.geometry(), QRect(140, 150, 300, 200), testwaits::kWorkMs);
    QCOMPARE(*AKCore::ContentRect(&window), QRect(140, 150, 300, 200));

    // A child widget's rectangle is relative to its parent and takes effect at once, so no waiting
    // is needed.
    QVERIFY(AKCore::setContentRect(mPanel, QRect(3, 4, 5, 6)));
    QCOMPARE(*AKCore::ContentRect(mPanel), QRect(3, 4, 5, 6));
    QVERIFY(!AKCore::ContentRect(nullptr));
    QVERIFY(!AKCore::setContentRect(nullptr, QRect(1, 1, 1, 1)));
}

QTEST_MAIN(TestAKCore)
#include "test_akcore.moc"
