/*
 * Plays a page change by drawing over the window until its new content may show. The caller takes
 * a Snapshot first, changes the window, then calls a run function, which grabs the new look, lays
 * a child overlay on top and spins a local event loop. A timer in that loop derives progress from
 * elapsed time and repaints the overlay, whose paint event hands both images to paintFrame. The
 * one piece of shared state is the frame observer.
 */
#include "widgets/WindowTransitionModule.h"

#include "widgets/AKEasing.h"
#include "widgets/AKTimer.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <array>

namespace WindowTransitionModule {

namespace {
// Callers pass a position in this table, not an enum value: 0 gives CGSFlip, although CGSFlip
// itself is 9. FlipMBS and FlipBackMBS rely on the first entry here and the first two of kOptions,
// so the order must stay.
constexpr std::array<int, 8> kTypes = {CGSFlip,       CGSCube,     CGSSlide, CGSSwap,
                                       CGSWarpSwitch, CGSWarpFade, CGSFade,  CGSZoom};
constexpr std::array<int, 16> kOptions = {
    CGSLeft,          CGSRight,         CGSUp,         CGSDown,        CGSLeftBottomRight, CGSRightBottomLeft,
    CGSUpBottomRight, CGSDownTopRight,  CGSBottomLeft, CGSBottomRight, CGSTopLeft,         CGSTopRight,
    CGSInBottom,      CGSInBottomRight, CGSInRight,    CGSInOut};
constexpr int kFrameMs = 16;

FrameObserver& frameObserver() {
    static FrameObserver observer;
    return observer;
}

// A null image stands for every refusal, and callers test for that. RGB32 has no alpha, so a drawn
// look covers what lies beneath it.
QImage grabOpaque(QWidget* window) {
    if (!window || !window->isVisible() || window->width() <= 0 || window->height() <= 0) return {};
    const QPixmap grab = window->grab();
    return grab.isNull() ? QImage() : grab.toImage().convertToFormat(QImage::Format_RGB32);
}

// Covers the window while a transition runs; it takes the mouse so nothing below is clicked.
class TransitionOverlay : public QWidget {
public:
    TransitionOverlay(QWidget* window, QImage oldLook, QImage newLook, const CGSTransitionRequest& request)
        : QWidget(window), mOld(std::move(oldLook)), mNew(std::move(newLook)), mRequest(request) {
        // Qt then skips clearing the background, which holds because both branches of paintFrame
        // first fill the whole area.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(window->rect());
    }
    void setProgress(double progress) { mProgress = progress; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        paintFrame(painter, rect(), mOld, mNew, mRequest, mProgress);
    }

private:
    QImage mOld;
    QImage mNew;
    CGSTransitionRequest mRequest;
    double mProgress = 0.0;
};
} // namespace

CGSTransitionRequest makeRequest(int type, int option) {
    CGSTransitionRequest request;
    // An index outside the table leaves CGSNone, which CGSTransitionsMBS refuses; a bad option
    // still animates, as CGSDown.
    if (type >= 0 && type < static_cast<int>(kTypes.size()))
        request.TransitionType = kTypes[static_cast<std::size_t>(type)];
    if (option >= 0 && option < static_cast<int>(kOptions.size()))
        request.TransitionOption = kOptions[static_cast<std::size_t>(option)];
    request.HasBackGround = false;
    request.HasBackColor = false;
    return request;
}

double transitionDuration(Qt::KeyboardModifiers modifiers) {
    return modifiers.testFlag(Qt::ShiftModifier) ? 5.0 : 0.5;
}

Snapshot::Snapshot(QWidget* window) : mWindow(window), mImage(grabOpaque(window)) {}

void paintFrame(QPainter& painter, const QRect& area, const QImage& oldLook, const QImage& newLook,
                const CGSTransitionRequest& request, double progress) {
    progress = std::clamp(progress, 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (request.TransitionType == CGSFlip) {
        // No background was asked for; behind the turning card the window shows black.
        painter.fillRect(area, Qt::black);
        const double angle = AKEasing::easeInOutSine(progress, 0.0, 180.0, 1.0);
        const bool oldSide = angle < 90.0;
        // The new look is turned 180 degrees less, so it arrives unmirrored and ends flat: at 120
        // it is drawn at -60, at 180 at 0.
        const double faceAngle = oldSide ? angle : angle - 180.0;
        const bool vertical = request.TransitionOption == CGSUp || request.TransitionOption == CGSDown;
        const bool reverse = request.TransitionOption == CGSRight || request.TransitionOption == CGSDown;
        const QPointF centre = QRectF(area).center();
        QTransform turn;
        // QTransform applies the last call first: the centre moves to the origin, the card turns,
        // then it moves back.
        turn.translate(centre.x(), centre.y());
        turn.rotate(reverse ? -faceAngle : faceAngle, vertical ? Qt::XAxis : Qt::YAxis);
        turn.translate(-centre.x(), -centre.y());
        // The near edge grows with perspective; draw the card a little further back so that
        // all of it stays inside the window.
        const QRectF projected = turn.mapRect(QRectF(area));
        // The cap of 1.0 keeps a narrowed card from being enlarged. A 1000 x 600 area projected to
        // 700 x 660 gives min(1, 1.43, 0.91) = 0.91.
        const double fit =
            std::min({1.0, area.width() / projected.width(), area.height() / projected.height()});
        QTransform back;
        back.translate(centre.x(), centre.y());
        back.scale(fit, fit);
        back.translate(-centre.x(), -centre.y());
        painter.setTransform(turn * back, true);
        painter.drawImage(area, oldSide ? oldLook : newLook);
    } else {
        painter.drawImage(area, oldLook);
        // The old look stays fully opaque underneath, so at 0.25 the mix is 75% old and 25% new,
        // with no background showing through.
        painter.setOpacity(progress);
        painter.drawImage(area, newLook);
    }
    painter.restore();
}

bool CGSTransitionsMBS(const Snapshot& before, int type, int option) {
    const CGSTransitionRequest request = makeRequest(type, option);
    QWidget* window = before.window();
    // The refusals of a window server: nothing on screen to start from, or no known type.
    if (!before.isValid() || !window || !window->isVisible() || request.TransitionType == CGSNone)
        return false;
    // Grabbed before the overlay exists, since grab() also renders child widgets.
    const QImage newLook = grabOpaque(window);
    if (newLook.isNull()) return false;
    window->update();
    // The state the last event saw, not the live key: a Shift pressed later does not count.
    const double duration = transitionDuration(QGuiApplication::keyboardModifiers());

    // The overlay is the window's child and dies with it; QPointer then turns null, which the
    // timer callback checks.
    QPointer<TransitionOverlay> overlay = new TransitionOverlay(window, before.image(), newLook, request);
    overlay->show();
    overlay->raise();
    overlay->repaint(); // cover the new content before the event loop can show it

    const double start = AKTimer::Microseconds();
    QEventLoop loop;
    QTimer frames;
    frames.setTimerType(Qt::PreciseTimer);
    frames.setInterval(kFrameMs);
    QObject::connect(&frames, &QTimer::timeout, &loop, [&] {
        if (!overlay) {
            loop.quit(); // the window went away under us
            return;
        }
        // Progress follows the clock, not a frame count, so slow painting drops frames instead of
        // lengthening the run: 125 ms of 0.5 s is 0.25.
        const double progress = (AKTimer::Microseconds() - start) / (duration * 1'000'000.0);
        if (progress >= 1.0) {
            loop.quit();
            return;
        }
        overlay->setProgress(progress);
        overlay->repaint();
        if (const FrameObserver& observer = frameObserver()) observer(progress, overlay.data());
    });
    frames.start();
    // Timers and paint events still run here, so other code can change or delete the window
    // meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    frames.stop();
    // Deletes nothing if the window already took the overlay with it; otherwise this uncovers the
    // new content.
    delete overlay.data();
    return true;
}

bool FlipMBS(const Snapshot& before) {
    return CGSTransitionsMBS(before, 0, 0);
}

bool FlipBackMBS(const Snapshot& before) {
    return CGSTransitionsMBS(before, 0, 1);
}

// An empty function switches observing off, as each frame tests it before the call.
void setFrameObserver(FrameObserver observer) {
    frameObserver() = std::move(observer);
}

} // namespace WindowTransitionModule
