#pragma once
// What tells an open editor that the settings may have changed the picture it shows: every change
// a control the batch reads reports (the controls the live preview follows), gathered into one
// call once the changes in hand are done, so that a preset or a resize mode that sets many
// controls at once rebuilds the editor once. The editor decides whether the change is one it
// shows. GUI thread only; owned by its editor.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class SettingsWindow;

namespace editors {

class SettingsFollower : public QObject {
public:
    SettingsFollower(QObject* parent, std::function<void()> changed);

    // Follows the settings window there is now; nothing when it is followed already or none exists.
    void follow();
    // A change has come and its call is still to be made.
    bool pending() const { return timer_.isActive(); }

private:
    std::function<void()> changed_;
    QTimer timer_;
    QPointer<SettingsWindow> followed_;
};

} // namespace editors
