#include "widgets/WindowFrame.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace windowframe {

namespace {

bool fixedSize(const QWidget& w) {
    return w.minimumSize() == w.maximumSize();
}

qint64 areaOf(const QRect& r) {
    return r.isEmpty() ? 0 : qint64(r.width()) * r.height();
}

// How far a point lies from a rectangle (0 inside), squared.
qint64 distance2(const QRect& r, const QPoint& p) {
    const qint64 dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
    const qint64 dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
    return dx * dx + dy * dy;
}

// How long after a show the frame is looked for without an event: the window manager may report
// it (on X11 in a property of the window) after the last move Qt passes on.
constexpr int kLookMs = 25;
constexpr int kLooks = 200;

// Waits for the frame's margins to change while the window is shown.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget& w, std::function<void()> framed)
        : QObject(&w), window_(w), framed_(std::move(framed)) {
        w.installEventFilter(this);
        look_.setInterval(kLookMs);
        connect(&look_, &QTimer::timeout, this, [this] {
            if (++looks_ >= kLooks) look_.stop();
            check();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_) return false;
        switch (event->type()) {
        case QEvent::Hide:
            seen_ = QMargins();
            look_.stop();
            break;
        case QEvent::Show:
            looks_ = 0;
            look_.start();
            check();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Expose:
            check();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void check() {
        if (!window_.isVisible()) return;
        const QMargins now = margins(window_);
        if (now == seen_) return;
        seen_ = now;
        if (now.isNull()) return;
        look_.stop();
        framed_();
    }

    QWidget& window_;
    std::function<void()> framed_;
    QMargins seen_;
    QTimer look_;
    int looks_ = 0;
};

} // namespace

QMargins margins(const QWidget& w) {
    // The window's own account: the widget's (frameGeometry()) is brought up to date only by a
    // move or resize, which may come before the window manager has told the frame.
    const QWindow* handle = w.isVisible() ? w.windowHandle() : nullptr;
    if (!handle) return {};
    const QMargins m = handle->frameMargins();
    // A frame the window manager has not drawn yet reads as none.
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return {};
    return m;
}

QRect frame(const QWidget& w) {
    return w.geometry().marginsAdded(margins(w));
}

QMargins expected(const QWidget& w) {
    const QMargins own = margins(w);
    if (!own.isNull()) return own;
    QMargins any;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &w || !other->isVisible() || other->windowType() == Qt::Popup ||
            other->windowType() == Qt::ToolTip)
            continue;
        const QMargins m = margins(*other);
        if (m.isNull()) continue;
        // The title bar is the same; the border of a window that cannot be resized may be thinner.
        if (fixedSize(*other) == fixedSize(w)) return m;
        if (any.isNull()) any = m;
    }
    return any;
}

QRect expectedFrame(const QWidget& w) {
    if (!margins(w).isNull()) return frame(w);
    const QMargins m = expected(w);
    return QRect(w.pos(), w.size().grownBy(m));
}

QRect availableArea(const QRect& frame) {
    const QScreen* best = nullptr;
    qint64 most = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const qint64 shared = areaOf(s->geometry().intersected(frame));
        if (shared > most) {
            most = shared;
            best = s;
        }
    }
    if (!best) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const QScreen* s : QGuiApplication::screens()) {
            const qint64 d = distance2(s->geometry(), frame.center());
            if (d < nearest) {
                nearest = d;
                best = s;
            }
        }
    }
    return best ? best->availableGeometry() : QRect();
}

QPoint movedInside(const QRect& frame, const QRect& area) {
    auto inside = [](int at, int length, int from, int room) {
        if (length >= room) return from;
        return std::clamp(at, from, from + room - length);
    };
    return QPoint(inside(frame.left(), frame.width(), area.left(), area.width()),
                  inside(frame.top(), frame.height(), area.top(), area.height()));
}

bool keepInside(QWidget& w) {
    const QRect frame = expectedFrame(w);
    const QRect area = availableArea(frame);
    if (area.isEmpty()) return false;
    const QPoint to = movedInside(frame, area);
    if (to == frame.topLeft()) return false;
    w.move(to);
    return true;
}

void onFramed(QWidget& w, std::function<void()> framed) {
    new FrameWatch(w, std::move(framed));
}

} // namespace windowframe
