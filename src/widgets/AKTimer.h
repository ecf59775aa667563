#pragma once

#include <QTimer>

#include <functional>

// The animation module's clock and its repeating timer.
//
// Main thread only. The clock reads microseconds from a monotonic origin and never reads 0
// (a task's start time of 0 means "not started"). Tests replace it with setClock() to step
// time by hand; setClock({}) restores the real clock.
class AKTimer : public QTimer {
    Q_OBJECT
public:
    using Clock = std::function<double()>;

    // A repeating timer at the scheduler's 3 ms period; each timeout runs AKCore::Tick().
    explicit AKTimer(QObject* parent = nullptr);

    static double Microseconds();
    static void setClock(Clock clock);

    // The tick: one frame pass and one completion pass over the scheduler's tasks.
    void Event_Action();
};
