#pragma once

#include "widgets/AKMoveTask.h"
#include "widgets/AKTask.h"

#include <QRect>

#include <optional>
#include <vector>

class AKTimer;
class QWidget;

// The animation scheduler: one list of running tasks driven by one repeating 3 ms AKTimer,
// at most FPS frames per second for each task. The timer exists only while tasks are listed.
//
// Main thread only; no locks. A task run for the item of a listed task waits behind it
// (ConflictResolutionAction 0), replaces it (1) or runs beside it (other values). Exceptions
// thrown by a task or a completion delegate stop at the tick: they are logged and that task is
// dropped, so no exception reaches Qt's event dispatch.
class AKCore {
public:
    AKCore() = delete;

    // Lists task, queues it behind a listed task with the same item, or replaces one.
    // Starts the timer when idle. A null task is ignored.
    static void Run(const AKTaskPtr& task);
    // Unlists task without a final frame, successor or completion call; its chain goes with it.
    // A task that is only queued, or not listed, is left alone.
    static void Cancel(const AKTaskPtr& task);
    // Moves and resizes control to rect in duration seconds along easing curve easing.
    // Returns the scheduled task, or null (and schedules nothing) for a null control.
    static std::shared_ptr<AKMoveTask> Animate(QWidget* control, const QRect& rect, double duration,
                                               int easing);
    // A move task for control towards its present rectangle; not scheduled. Null for null.
    static std::shared_ptr<AKMoveTask> NewMoveTask(QWidget* control);

    static std::optional<QRect> ContentRect(const QWidget* item);
    static bool setContentRect(QWidget* item, const QRect& rect);

    // Frame period in microseconds: 1,000,000 / FPS.
    static double FramePeriod();
    static constexpr int FPS = 60;

    // One tick: the frame pass, the completion pass, and Stop when nothing is left.
    static void Tick();

    static const std::vector<AKTaskPtr>& Tasks();
    // The running timer, or null when idle.
    static AKTimer* AnimTimer();

private:
    static void Start();
    static void Stop();
};
