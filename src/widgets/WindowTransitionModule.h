#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>

class QPainter;

// Animated page changes of a whole window: a card flip about the vertical axis (FlipMBS and
// FlipBackMBS), or a cross-fade for the other transition types, drawn in an overlay over the
// window's content.
//
// Main thread only. Two steps, because the old look must be taken before the change:
//     WindowTransitionModule::Snapshot before(window);   // grab
//     ... change the window's pages ...
//     WindowTransitionModule::FlipMBS(before);           // animate to the new look
// The run step blocks for the transition's duration (0.5 s, 5 s with Shift held), running the
// event loop with user input held back and the overlay swallowing the mouse. A hidden window,
// a window gone since the grab, or a request of no known type animates nothing and returns at
// once: the new look shows at the next ordinary redraw.
namespace WindowTransitionModule {

// Transition codes of the window server we imitate.
enum CGSTransitionType {
    CGSNone = 0,
    CGSFade = 1,
    CGSZoom = 2,
    CGSReveal = 3,
    CGSSlide = 4,
    CGSWarpFade = 5,
    CGSSwap = 6,
    CGSCube = 7,
    CGSWarpSwitch = 8,
    CGSFlip = 9,
};

enum CGSTransitionOption {
    CGSDown = 0,
    CGSLeft = 1,
    CGSRight = 2,
    CGSInRight = 3,
    CGSBottomLeft = 5,
    CGSBottomRight = 6,
    CGSDownTopRight = 7,
    CGSUp = 8,
    CGSTopLeft = 9,
    CGSTopRight = 10,
    CGSUpBottomRight = 11,
    CGSInBottom = 12,
    CGSLeftBottomRight = 13,
    CGSRightBottomLeft = 14,
    CGSInBottomRight = 15,
    CGSInOut = 16,
};

// A new request holds CGSNone and CGSDown; a type or option outside the tables leaves them.
struct CGSTransitionRequest {
    int TransitionType = CGSNone;
    int TransitionOption = CGSDown;
    bool HasBackGround = false;
    bool HasBackColor = false;
};

// type 0..7 and option 0..15 mapped through the module's tables.
CGSTransitionRequest makeRequest(int type, int option);

// Seconds: 5.0 with Shift among modifiers, else 0.5.
double transitionDuration(Qt::KeyboardModifiers modifiers);

// The window's look before a change. Invalid for a null or hidden window.
class Snapshot {
public:
    explicit Snapshot(QWidget* window);
    bool isValid() const { return !mImage.isNull(); }
    QWidget* window() const { return mWindow.data(); }
    const QImage& image() const { return mImage; }

private:
    QPointer<QWidget> mWindow;
    QImage mImage;
};

// Runs one transition from before's look to the window's present look. Returns whether an
// animation ran (and so whether the call waited).
bool CGSTransitionsMBS(const Snapshot& before, int type, int option);
// CGSFlip with CGSLeft, and with CGSRight.
bool FlipMBS(const Snapshot& before);
bool FlipBackMBS(const Snapshot& before);

// Paints the frame at progress 0..1 into area: for a flip the card turned about the vertical
// axis (about the horizontal one for Up and Down), showing the old look for the first half and
// the new look for the second; for the other types a cross-fade.
void paintFrame(QPainter& painter, const QRect& area, const QImage& oldLook, const QImage& newLook,
                const CGSTransitionRequest& request, double progress);

// Called after each frame has been painted, with its progress and the overlay; for tests.
using FrameObserver = std::function<void(double progress, QWidget* overlay)>;
void setFrameObserver(FrameObserver observer);

} // namespace WindowTransitionModule
