/*
 * Gives tasks their time in microseconds and drives AKCore with a repeating timeout, reading a
 * replacement clock whenever one is set.
 */
#include "widgets/AKTimer.h"

#include "widgets/AKCore.h"

#include <QElapsedTimer>

namespace {
AKTimer::Clock& clockOverride() {
    static AKTimer::Clock clock;
    return clock;
}

// The timer starts at the first call, so that reading is just over 1,000,000 and one taken 3 ms
// later about 1,003,000.
double realMicroseconds() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // One second of offset keeps the first reading away from 0, which means "not started".
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 + 1'000'000.0;
}
} // namespace

AKTimer::AKTimer(QObject* parent) : QTimer(parent) {
    setTimerType(Qt::PreciseTimer);
    setInterval(3);
    setSingleShot(false);
    connect(this, &QTimer::timeout, this, &AKTimer::Event_Action);
}

double AKTimer::Microseconds() {
    const Clock& clock = clockOverride();
    return clock ? clock() : realMicroseconds();
}

// An empty Clock tests false in Microseconds(), which then falls back to the real one.
void AKTimer::setClock(Clock clock) {
    clockOverride() = std::move(clock);
}

void AKTimer::Event_Action() {
    AKCore::Tick();
}
