#include "widgets/FadeTransition.h"

#include "widgets/FadeTransitionWindow.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <set>

namespace {
constexpr int kTickMs = 2;
constexpr int kStep = 10; // counter units per tick; the opacity is counter / 1000

// The fades that hold themselves (Lock), listed where the program can see them: one still running
// when the program ends is memory the program holds, not memory it lost. Main thread only.
std::set<const FadeTransition*>& inFlight() {
    static auto* fades = new std::set<const FadeTransition*>;
    return *fades;
}

// Frees the last reference from the event loop, after the current timeout has returned.
void releaseLater(std::shared_ptr<FadeTransition> last) {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [keep = std::move(last)]() mutable { keep.reset(); }, Qt::QueuedConnection);
}
} // namespace

QImage ScreenshotWindow(QWidget* window) {
    if (!window || !window->isVisible() || window->width() <= 0 || window->height() <= 0) return {};
    const QPixmap grab = window->grab();
    if (grab.isNull()) return {};
    // Opaque on purpose: the picture must hide whatever the caller changes underneath.
    return grab.toImage().convertToFormat(QImage::Format_RGB32);
}

std::shared_ptr<FadeTransition> FadeTransition::create(QWidget* window) {
    std::shared_ptr<FadeTransition> fade(new FadeTransition());
    fade->setUp(window);
    return fade;
}

void FadeTransition::setUp(QWidget* window) {
    mTimer.stop();
    mTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&mTimer, &QTimer::timeout, &mTimer, [this] { Event_Action(); });
    if (!window) return;
    mWin = window;
    mPic = ScreenshotWindow(window);
    if (mPic.isNull()) return;
    auto* overlay = new FadeTransitionWindow(window);
    if (overlay->Create(window->rect()) != 0) {
        delete overlay;
        mPic = QImage();
        mWin = nullptr;
        return;
    }
    mOverlay = overlay;
    overlay->setIgnoreClicks(true);
    overlay->Show();
    const QSize size = (QSizeF(mPic.size()) / mPic.devicePixelRatio()).toSize();
    overlay->DrawPicture(mPic, QRect(QPoint(0, 0), size));
}

FadeTransition::~FadeTransition() {
    inFlight().erase(this);
    delete mOverlay.data();
}

void FadeTransition::Perform(double level) {
    // A level outside 0..1 has no meaning as an opacity, and a huge one would overflow.
    if (!std::isfinite(level)) level = 0.0;
    level = std::clamp(level, 0.0, 1.0);
    mCounter = static_cast<int>(std::lround(level * 1000.0));
    if (!mOverlay) return;
    Lock = shared_from_this();
    inFlight().insert(this);
    // Widgets the caller showed since the grab must not cover the picture.
    mOverlay->raise();
    mTimer.setInterval(kTickMs);
    mTimer.start();
}

void FadeTransition::Event_Action() {
    std::shared_ptr<FadeTransition> self = shared_from_this();
    if (!mOverlay) {
        // The window (and with it the overlay) was destroyed, or the fade was never set up.
        mTimer.stop();
        Lock.reset();
    } else {
        mCounter -= kStep;
        mOverlay->setTransparency(mCounter / 1000.0);
        // At or below 0, not exactly 0: a count that is no multiple of the step must end too.
        if (mCounter <= 0) stop();
    }
    if (!Lock) releaseLater(std::move(self));
}

void FadeTransition::stop() {
    delete mOverlay.data();
    mOverlay = nullptr;
    mPic = QImage();
    mTimer.stop();
    // Last: this may free the object.
    Lock.reset();
}
