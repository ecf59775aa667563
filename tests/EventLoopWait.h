#pragma once
// Waits for the tools and benchmarks that drive the whole program without QtTest: the event loop
// runs meanwhile, so the program's timers, workers' results and the window system come through.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace eventwait {

inline void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop in steps of stepMs until done() holds; false after timeoutMs.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs, int stepMs = 10) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        settle(stepMs);
    }
    return true;
}

} // namespace eventwait
