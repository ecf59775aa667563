#include "editors/SettingsFollower.h"

#include "settings/EngineSources.h"
#include "settings/SettingsWindow.h"

namespace editors {

SettingsFollower::SettingsFollower(QObject* parent, std::function<void()> changed)
    : QObject(parent), changed_(std::move(changed)) {
    // After the events in hand: the changes one action makes arrive as one.
    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, [this] { changed_(); });
}

void SettingsFollower::follow() {
    SettingsWindow* w = SettingsWindow::existing();
    if (!w || followed_ == w) return;
    followed_ = w;
    settings::followEngineSources(*w, this, [this] { timer_.start(); });
}

} // namespace editors
