#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <stdexcept>

namespace widgets {

// The one window of a kind: made on first use on the GUI thread, destroyed when the program quits
// (so closing it before then only hides it).
template <class W> struct SingleWindow {
    static QPointer<W>& current() {
        static QPointer<W> window;
        return window;
    }

    // True once the program has begun to quit; the window's close then really closes.
    static bool& quitting() {
        static bool q = false;
        return q;
    }

    // The window, made by make() when there is none. make() returns the new window; a window may
    // also register itself in current() while it is being made.
    template <class Make> static W* get(const char* guiThreadOnly, Make make) {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread()) throw std::logic_error(guiThreadOnly);
        if (current()) return current();
        static bool hooked = false;
        if (!hooked) {
            hooked = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
                quitting() = true;
                destroy();
            });
        }
        W* made = make();
        if (!current()) current() = made;
        return current();
    }

    static void destroy() {
        delete current().data();
        current() = nullptr;
    }
};

} // namespace widgets
