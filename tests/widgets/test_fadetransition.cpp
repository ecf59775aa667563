/*
 * Drives a fade that covers a window with an overlay of its old look and then thins the overlay
 * out tick by tick. Most tests call Event_Action themselves, so tick counts and opacities are
 * exact; the last one leaves the work to the real timer. Several tests drop their own reference
 * after Perform and watch through a weak_ptr, to see that a running fade keeps itself alive and is
 * freed once it ends. Each test gets a fresh, shown window from init.
 */
#include "TestWaits.h"
#include "widgets/FadeTransition.h"
#include "widgets/FadeTransitionWindow.h"

#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {
// A window whose whole content is one colour, so the overlay's picture is easy to read.
class Swatch : public QWidget {
public:
    // Read at the next paint, so a change needs update() to reach the screen.
    QColor colour = Qt::red;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), colour);
    }
};

// Ticks a fade that only its own Lock keeps alive; returns whether it still fades.
bool tick(const std::weak_ptr<FadeTransition>& weak) {
    // The locked reference keeps the fade alive through both calls, even when this tick ends it. A
    // fade already freed also counts as not fading.
    const auto fade = weak.lock();
    if (!fade) return false;
    fade->Event_Action();
    return fade->isFading();
}

// Delivers posted events at once, without running an event loop. Tests that expect a finished fade
// to be gone call this before they check the weak_ptr.
void releaseQueued() {
    QCoreApplication::sendPostedEvents(nullptr, 0);
}
} // namespace

class TestFadeTransition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void overlayHidesTheChangeUnderneath();
    void fadeOfHalfTakesFiftyTicksThenFreesItself();
    void levels_data();
    void levels();
    void performAgainRestartsTheCount();
    void stopByHand();
    void clicksPassThrough();
    void noOverlayNoTimer_data();
    void noOverlayNoTimer();
    void windowDestroyedDuringFade();
    void realTimerRunsTheFade();

private:
    // Owned by the test: made in init, deleted in cleanup. A test that deletes it early must set
    // it to null.
    Swatch* mWindow = nullptr;
};

void TestFadeTransition::init() {
    mWindow = new Swatch;
    mWindow->resize(240, 160);
    mWindow->show();
    // A hidden window gets no overlay, so the tests must not start before this one is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
}

void TestFadeTransition::cleanup() {
    delete mWindow;
    releaseQueued();
}

void TestFadeTransition::overlayHidesTheChangeUnderneath() {
    auto fade = FadeTransition::create(mWindow);
    QVERIFY(fade->overlay());
    QVERIFY(fade->overlay()->isVisible());
    QCOMPARE(fade->overlay()->geometry(), mWindow->rect());
    QCOMPARE(fade->overlay()->Transparency(), 1.0);
    QVERIFY(!fade->timer().isActive()); // no tick before Perform

    mWindow->colour = Qt::blue;
    mWindow->update();
    fade->Perform(0.5);
    // The window below is blue by now, yet the grab shows red: Perform sets the count but leaves
    // the overlay opaque until the first tick.
    QCOMPARE(mWindow->grab().toImage().pixelColor(120, 80), QColor(Qt::red));

    fade->Event_Action(); // opacity 0.49: mostly the new look already
    const QColor mixed = mWindow->grab().toImage().pixelColor(120, 80);
    // Red is 0.49 * 255 = 125 and blue 0.51 * 255 = 130; the margin of 3 allows for rounding in
    // the blend.
    QVERIFY2(std::abs(mixed.red() - 125) <= 3 && std::abs(mixed.blue() - 130) <= 3, qPrintable(mixed.name()));
}

void TestFadeTransition::fadeOfHalfTakesFiftyTicksThenFreesItself() {
    std::weak_ptr<FadeTransition> weak;
    QPointer<FadeTransitionWindow> overlay;
    {
        auto fade = FadeTransition::create(mWindow);
        overlay = fade->overlay();
        fade->Perform(0.5);
        // The count is in thousandths of opacity and drops by 10 a tick, so 500 lasts 50 ticks,
        // nominally 100 ms at an interval of 2.
        QCOMPARE(fade->counter(), 500);
        QVERIFY(fade->timer().isActive());
        QCOMPARE(fade->timer().interval(), 2);
        weak = fade;
    } // the caller drops its reference right after Perform
    QVERIFY(!weak.expired());
    // No event loop runs here, so the real timer cannot add ticks of its own.
    for (int i = 1; i <= 50; ++i) {
        const bool fading = tick(weak);
        QCOMPARE(fading, i < 50);
        // The last tick destroys the overlay, so it may be read only before that.
        if (i < 50) QVERIFY(std::fabs(overlay->Transparency() - (500 - 10 * i) / 1000.0) < 1e-12);
    }
    QVERIFY(!overlay); // off the screen at the last tick
    releaseQueued();
    QVERIFY(weak.expired());
}

void TestFadeTransition::levels_data() {
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("ticks");
    QTest::newRow("1.0") << 1.0 << 100;
    QTest::newRow("0.5") << 0.5 << 50;
    // 505 is down to 5 after 50 ticks, and the 51st ends the fade instead of stepping past zero.
    QTest::newRow("0.505: no multiple of the step still ends") << 0.505 << 51;
    QTest::newRow("0") << 0.0 << 1;
    QTest::newRow("negative") << -1.0 << 1;
    // Levels with nothing to count down still need one tick to end the fade and free it.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1;
    QTest::newRow("above 1 is taken as 1") << 7.0 << 100;
}

void TestFadeTransition::levels() {
    QFETCH(double, level);
    QFETCH(int, ticks);
    std::weak_ptr<FadeTransition> weak;
    {
        auto fade = FadeTransition::create(mWindow);
        fade->Perform(level);
        weak = fade;
    }
    int count = 0;
    // The cap turns a fade that does not end into a failed comparison instead of a hang. The count
    // includes the tick that ended it.
    while (count < 2000) {
        ++count;
        if (!tick(weak)) break;
    }
    QCOMPARE(count, ticks);
    releaseQueued();
    QVERIFY(weak.expired());
}

void TestFadeTransition::performAgainRestartsTheCount() {
    auto fade = FadeTransition::create(mWindow);
    fade->Perform(0.5);
    for (int i = 0; i < 10; ++i)
        fade->Event_Action();
    QVERIFY(std::fabs(fade->overlay()->Transparency() - 0.40) < 1e-12);
    // The count starts again from 500, so the next tick gives 0.49; carrying on from 0.40 would
    // give 0.39.
    fade->Perform(0.5);
    fade->Event_Action();
    QVERIFY(std::fabs(fade->overlay()->Transparency() - 0.49) < 1e-12);
    QVERIFY(fade->isFading());
}

void TestFadeTransition::stopByHand() {
    auto fade = FadeTransition::create(mWindow);
    fade->Perform(1.0);
    fade->Event_Action();
    fade->stop();
    QVERIFY(!fade->overlay());
    QVERIFY(!fade->timer().isActive());
    QVERIFY(!fade->isFading());
    QCOMPARE(fade->win(), mWindow); // kept until the fade is freed
    // No events were handled since stop(), so the overlay was removed directly, not by a later
    // event.
    QCOMPARE(mWindow->findChildren<FadeTransitionWindow*>().size(), 0);
}

void TestFadeTransition::clicksPassThrough() {
    auto* button = new QPushButton(QStringLiteral("Add"), mWindow);
    button->setGeometry(20, 20, 100, 30);
    button->show();
    auto fade = FadeTransition::create(mWindow);
    fade->Perform(0.5);
    QVERIFY(fade->overlay()->IgnoreClicks());
    // childAt passes over widgets that are transparent for the mouse. The overlay covers the whole
    // window, so otherwise it would be found here instead of the button.
    QCOMPARE(mWindow->childAt(QPoint(50, 35)), button);
}

void TestFadeTransition::noOverlayNoTimer_data() {
    QTest::addColumn<bool>("nullWindow");
    QTest::newRow("null window") << true;
    QTest::newRow("hidden window") << false;
}

void TestFadeTransition::noOverlayNoTimer() {
    QFETCH(bool, nullWindow);
    if (!nullWindow) mWindow->hide();
    std::weak_ptr<FadeTransition> weak;
    {
        auto fade = FadeTransition::create(nullWindow ? nullptr : mWindow);
        QVERIFY(!fade->overlay());
        // With no overlay, Perform neither starts the timer nor makes the fade hold itself;
        // otherwise it would outlive the block below.
        fade->Perform(0.5);
        QVERIFY(!fade->timer().isActive());
        QVERIFY(!fade->isFading());
        weak = fade;
    }
    QVERIFY(weak.expired()); // gone with its creator's reference
    QCOMPARE(mWindow->findChildren<FadeTransitionWindow*>().size(), 0);
}

void TestFadeTransition::windowDestroyedDuringFade() {
    std::weak_ptr<FadeTransition> weak;
    {
        auto fade = FadeTransition::create(mWindow);
        fade->Perform(1.0);
        weak = fade;
    }
    tick(weak);
    delete mWindow;
    // cleanup deletes mWindow again, which is harmless only for null.
    mWindow = nullptr;
    QVERIFY(!tick(weak)); // finds no overlay: stops and lets go
    releaseQueued();
    QVERIFY(weak.expired());
}

void TestFadeTransition::realTimerRunsTheFade() {
    std::weak_ptr<FadeTransition> weak;
    {
        auto fade = FadeTransition::create(mWindow);
        fade->Perform(0.5);
        weak = fade;
    }
    // The wait runs the event loop, which both fires the timer and delivers the posted events, so
    // releaseQueued is not needed.
    QTRY_VERIFY_WITH_TIMEOUT(weak.expired(), testwaits::kWorkMs);
    QCOMPARE(mWindow->findChildren<FadeTransitionWindow*>().size(), 0);
}

// Widgets and timers need the application object that this macro creates.
QTEST_MAIN(TestFadeTransition)
#include "test_fadetransition.moc"
