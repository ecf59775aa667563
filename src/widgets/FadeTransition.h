#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class FadeTransitionWindow;

// Lets a window change its look under a fading picture of its old look.
//
// Main thread only. Use: auto fade = FadeTransition::create(window); change the window;
// fade->Perform(level); drop fade. While it fades the object keeps itself alive (Lock) and
// frees itself shortly after the last tick (the final release is queued to the event loop so
// the timer is never freed inside its own timeout). A null or hidden window, or one whose
// content cannot be grabbed, gives a fade without overlay: Perform then does nothing.
class FadeTransition : public std::enable_shared_from_this<FadeTransition> {
public:
    // Grabs the window's content and shows it, opaque and click-through, over that content.
    static std::shared_ptr<FadeTransition> create(QWidget* window);
    ~FadeTransition();
    FadeTransition(const FadeTransition&) = delete;
    FadeTransition& operator=(const FadeTransition&) = delete;

    // Starts (or restarts) the fade: opacity one step below level, level * 100 ticks of 2 ms.
    // Levels are taken between 0 and 1; a fade that starts at or below 0 ends at its first tick.
    void Perform(double level);
    // Ends the fade at once: the overlay goes, the timer stops, the self-reference is dropped.
    void stop();
    // One fade step; the timer's action.
    void Event_Action();

    bool isFading() const { return static_cast<bool>(Lock); }
    int counter() const { return mCounter; }
    FadeTransitionWindow* overlay() const { return mOverlay.data(); }
    QWidget* win() const { return mWin.data(); }
    const QTimer& timer() const { return mTimer; }

private:
    FadeTransition() = default;
    void setUp(QWidget* window);

    std::shared_ptr<FadeTransition> Lock;
    QPointer<QWidget> mWin;
    QImage mPic;
    QPointer<FadeTransitionWindow> mOverlay;
    int mCounter = 0;
    QTimer mTimer;
};

// The picture of a widget's content as it looks now, opaque; null for a null, hidden or
// empty widget.
QImage ScreenshotWindow(QWidget* window);
