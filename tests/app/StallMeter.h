#pragma once
// How long the GUI thread was kept from its event loop: a 5 ms heartbeat on the thread's event
// loop records the longest gap between two beats. For the browser tool and benchmark (timings
// never decide a test).

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

struct StallMeter {
    QTimer beat;
    QElapsedTimer clock;
    qint64 last = 0, worst = 0;
    StallMeter() {
        beat.setInterval(5);
        QObject::connect(&beat, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            worst = std::max(worst, now - last);
            last = now;
        });
        clock.start();
        beat.start();
    }
    // The longest gap since the last take (the one still open included), and a new start.
    qint64 take() {
        const qint64 w = std::max(worst, clock.elapsed() - last);
        worst = 0;
        last = clock.elapsed();
        return w;
    }
};
