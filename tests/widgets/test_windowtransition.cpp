/*
 * Drives window transitions on a scripted clock and checks what appears on screen during and after
 * them. A replacement clock moves on by a fixed step at each reading, so a run yields the same
 * frames on any machine. Each test gets a fresh window holding two coloured pages; it takes a
 * snapshot, switches the page and then starts the transition. A frame observer called during the
 * run records progress and grabs pictures, which are compared with the page colours. The remaining
 * tests check the request tables, the duration and single painted frames without running an
 * animation.
 */
#include "widgets/AKTimer.h"
#include "widgets/WindowTransitionModule.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace WindowTransitionModule;

namespace {
// Each reading moves the clock one step on, so a run advances a fixed fraction per frame.
double gNow = 0;
// Stays zero, so the clock stands still, until init() sets the step.
double gStep = 0;
// Counts clock readings, which lets a test prove that no animation loop ran.
int gReadings = 0;

// The label has no parent here; adding it to the stack hands over ownership. The background must
// be filled explicitly, because the colour checks sample the area around the text.
QLabel* page(const QString& text, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(40);
    label->setFont(font);
    return label;
}

// Compares channel by channel. With the default tolerance of 40 the two page colours cannot be
// confused, since they differ by 160 in both red and blue, and neither passes for black.
bool near(const QColor& a, const QColor& b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Colour of page 0. In the flip-back run the roles swap and this is the side that appears last.
const QColor kOld(200, 40, 40);
const QColor kNew(40, 60, 200);
} // namespace

// Qt Test calls init() and cleanup() around every data row, so no row sees the window or counters
// of another.
class TestWindowTransition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void types_data();
    void types();
    void options_data();
    void options();
    void durationFollowsShift();
    void flipShowsOldThenNewSideTurned_data();
    void flipShowsOldThenNewSideTurned();
    void otherTypesCrossFade();
    void noWaitWithoutTransition_data();
    void noWaitWithoutTransition();

private:
    // Created in init() and deleted in cleanup(); the layout makes the stack and its pages
    // descendants, so they go with it.
    QWidget* mWindow = nullptr;
    QStackedWidget* mPages = nullptr;
};

void TestWindowTransition::initTestCase() {
    // The clock is installed once for the whole run. It captures nothing and works on the globals,
    // which is how init() can rewind it for each row.
    AKTimer::setClock([] {
        ++gReadings;
        return gNow += gStep;
    });
}

void TestWindowTransition::init() {
    gNow = 1'000'000;
    // The clock counts microseconds: 0.5 s is 500,000, and 500,000 / 8 = 62,500.
    gStep = 62'500; // an eighth of the 0.5 s run per reading
    gReadings = 0;
    mWindow = new QWidget;
    mWindow->resize(360, 240);
    auto* layout = new QVBoxLayout(mWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    mPages = new QStackedWidget;
    mPages->addWidget(page(QStringLiteral("OUTPUT ◀"), kOld));
    mPages->addWidget(page(QStringLiteral("▶ ADJUST"), kNew));
    layout->addWidget(mPages);
    mWindow->show();
    // Grabs and snapshots need a window that is really on display, so wait for it before any test
    // body starts.
    QVERIFY(QTest::qWaitForWindowExposed(mWindow));
}

void TestWindowTransition::cleanup() {
    // Drop the observer first: the tests' lambdas capture their local variables by reference, and
    // those are gone by now.
    setFrameObserver({});
    delete mWindow;
}

void TestWindowTransition::types_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");
    // The position in this array is the type number passed in, the value is the code expected
    // back. Reordering it changes what is tested.
    const int codes[] = {CGSFlip, CGSCube, CGSSlide, CGSSwap, CGSWarpSwitch, CGSWarpFade, CGSFade, CGSZoom};
    for (int i = 0; i < 8; ++i)
        QTest::addRow("type %d", i) << i << codes[i];
    // Numbers just past either end of the table must leave the type at CGSNone.
    QTest::newRow("type 8 sets nothing") << 8 << int(CGSNone);
    QTest::newRow("type -1 sets nothing") << -1 << int(CGSNone);
}

void TestWindowTransition::types() {
    QFETCH(int, type);
    QFETCH(int, expected);
    const CGSTransitionRequest request = makeRequest(type, 3);
    QCOMPARE(request.TransitionType, expected);
    QVERIFY(!request.HasBackGround);
    QVERIFY(!request.HasBackColor);
}

void TestWindowTransition::options_data() {
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("expected");
    // Again indexed by the option number; the codes are not in numeric order, so a plain cast of
    // the option would fail here.
    const int codes[] = {1, 2, 8, 0, 13, 14, 11, 7, 5, 6, 9, 10, 12, 15, 3, 16};
    for (int i = 0; i < 16; ++i)
        QTest::addRow("option %d", i) << i << codes[i];
    // Past the table the option falls back to CGSDown, the same result as option 3, whose code is
    // 0.
    QTest::newRow("option 16 sets nothing") << 16 << int(CGSDown);
}

void TestWindowTransition::options() {
    QFETCH(int, option);
    QFETCH(int, expected);
    QCOMPARE(makeRequest(0, option).TransitionOption, expected);
    // The short forms and the fade example.
    QCOMPARE(makeRequest(0, 0).TransitionOption, int(CGSLeft));
    QCOMPARE(makeRequest(0, 1).TransitionOption, int(CGSRight));
    QCOMPARE(makeRequest(6, 3).TransitionType, int(CGSFade));
    QCOMPARE(makeRequest(6, 3).TransitionOption, int(CGSDown));
}

void TestWindowTransition::durationFollowsShift() {
    QCOMPARE(transitionDuration(Qt::NoModifier), 0.5);
    QCOMPARE(transitionDuration(Qt::ShiftModifier), 5.0);
    // Shift decides even when other modifiers are held with it, so the test must be for the flag
    // and not for equality.
    QCOMPARE(transitionDuration(Qt::ShiftModifier | Qt::ControlModifier), 5.0);
    QCOMPARE(transitionDuration(Qt::ControlModifier), 0.5);
}

void TestWindowTransition::flipShowsOldThenNewSideTurned_data() {
    QTest::addColumn<bool>("back");
    QTest::newRow("flip") << false;
    QTest::newRow("flip back") << true;
}

void TestWindowTransition::flipShowsOldThenNewSideTurned() {
    QFETCH(bool, back);
    const QString dir = qEnvironmentVariable("VANTRELL_BINARY_DIR", QDir::tempPath()) + "/flip-frames";
    QDir().mkpath(dir);
    QList<double> progresses;
    QMap<int, QImage> frames; // quarter -> frame
    bool inputBlocked = true;
    // Called for each frame while the flip call is still running, so the captured locals are alive
    // and filled once that call returns.
    setFrameObserver([&](double progress, QWidget* overlay) {
        progresses.append(progress);
        // Latches to false if the overlay is missing from the window's centre in even one frame.
        inputBlocked = inputBlocked && mWindow->childAt(mWindow->rect().center()) == overlay;
        const int quarter = qRound(progress * 4);
        // Keeps only the frames at exactly one and three quarters. Progress 2/8 gives 1 and
        // passes; 1/8 gives 0.5, which rounds to 1 but lies 0.5 off; 4/8 gives 2, the middle of
        // the turn, and is skipped.
        if (std::fabs(progress * 4 - quarter) > 1e-9 || (quarter != 1 && quarter != 3)) return;
        // What the display shows when there is one (Xvfb), else what the widgets paint.
        QImage frame;
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            frame = mWindow->screen()->grabWindow(mWindow->winId()).toImage();
        // A null or too narrow grab means the screen could not supply the window, so the widgets
        // are painted instead.
        const bool fromScreen = !frame.isNull() && frame.width() >= mWindow->width();
        if (!fromScreen) frame = mWindow->grab().toImage();
        qInfo("frame at %.2f taken from the %s", progress, fromScreen ? "screen" : "widgets");
        frames[quarter] = frame.convertToFormat(QImage::Format_RGB32);
    });

    if (back) mPages->setCurrentIndex(1);
    // Must come before the page change, as it is the source of the old side.
    Snapshot before(mWindow);
    QVERIFY(before.isValid());
    mPages->setCurrentIndex(back ? 0 : 1); // the page changes before the flip
    QVERIFY(back ? FlipBackMBS(before) : FlipMBS(before));

    QCOMPARE(progresses.size(), 7); // 1/8 .. 7/8; the eighth reading ends the run
    QVERIFY(inputBlocked);
    QVERIFY(frames.contains(1) && frames.contains(3));
    const QColor first = back ? kNew : kOld;
    const QColor second = back ? kOld : kNew;
    for (int quarter : {1, 3}) {
        const QImage& frame = frames[quarter];
        // The number is padded to three digits, giving names such as flip-025.png and
        // flipback-075.png.
        const QString name = QStringLiteral("%1/%2-%3.png")
                                 .arg(dir, back ? "flipback" : "flip")
                                 .arg(quarter * 25, 3, 10, QChar('0'));
        // Saved before the colour checks, so the picture is there to look at when one of them
        // fails.
        QVERIFY(frame.save(name));
        const int h = frame.height() / 2;
        const QColor face = quarter == 1 ? first : second;
        // The card faces the viewer (sampled above its text) and has turned away from the
        // window's side edges.
        QVERIFY2(near(frame.pixelColor(frame.width() / 4, frame.height() / 3), face), qPrintable(name));
        QVERIFY2(near(frame.pixelColor(3 * frame.width() / 4, frame.height() / 3), face), qPrintable(name));
        QVERIFY2(near(frame.pixelColor(1, h), Qt::black) &&
                     near(frame.pixelColor(frame.width() - 2, h), Qt::black),
                 qPrintable(name));
        // Perspective: one vertical edge of the card is taller than the other.
        int leftRun = 0, rightRun = 0;
        // Counts the face-coloured rows in two mirrored columns, 49 and 311 in a frame 360 wide.
        // Equal counts would mean a card merely squeezed, not turned in depth.
        for (int y = 0; y < frame.height(); ++y) {
            leftRun += near(frame.pixelColor(frame.width() / 8 + 4, y), face);
            rightRun += near(frame.pixelColor(7 * frame.width() / 8 - 4, y), face);
        }
        QVERIFY2(std::abs(leftRun - rightRun) > 4,
                 qPrintable(QStringLiteral("%1 %2").arg(leftRun).arg(rightRun)));
    }
    // Overlay gone; the window shows its new page.
    QCOMPARE(mWindow->childAt(mWindow->rect().center()), mPages->currentWidget());
    QVERIFY(near(mWindow->grab().toImage().pixelColor(20, 20), second));
}

void TestWindowTransition::otherTypesCrossFade() {
    QImage oldLook(40, 20, QImage::Format_RGB32), newLook(40, 20, QImage::Format_RGB32);
    oldLook.fill(Qt::white);
    newLook.fill(Qt::black);
    QImage frame(40, 20, QImage::Format_RGB32);
    QPainter painter(&frame);
    // A quarter of the way from white to black leaves 255 * 0.75 = 191.25, hence the grey of 191
    // with a little room for rounding.
    paintFrame(painter, frame.rect(), oldLook, newLook, makeRequest(6, 3), 0.25);
    painter.end();
    QVERIFY(near(frame.pixelColor(10, 10), QColor(191, 191, 191), 2));
}

void TestWindowTransition::noWaitWithoutTransition_data() {
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<int>("type");
    // Each row has one reason to do nothing: the first has a usable type but no visible window,
    // the second a valid snapshot but no such type.
    QTest::newRow("hidden window") << true << 0;
    QTest::newRow("type outside the table") << false << 8;
}

void TestWindowTransition::noWaitWithoutTransition() {
    QFETCH(bool, hidden);
    QFETCH(int, type);
    if (hidden) mWindow->hide();
    int frames = 0;
    setFrameObserver([&](double, QWidget*) { ++frames; });
    Snapshot before(mWindow);
    QCOMPARE(before.isValid(), !hidden);
    mPages->setCurrentIndex(1);
    QVERIFY(!CGSTransitionsMBS(before, type, 0));
    QCOMPARE(frames, 0);
    QCOMPARE(gReadings, 0); // the clock was never consulted: nothing was waited out
    QVERIFY(mWindow->findChildren<QWidget*>().size() == 3); // pages and stack only: no overlay left
}

QTEST_MAIN(TestWindowTransition)
#include "test_windowtransition.moc"
