#pragma once
// Helpers for the settings-window tests: a fresh window per test, hooks back at their defaults,
// message boxes recorded instead of shown, and geometry in window coordinates.

#include "platform/MessageBox.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"

#include <QStringList>
#include <QWidget>

namespace settingstest {

// Records every message box while it lives.
struct Messages {
    QStringList shown;
    platform::MessageBoxHook previous;
    Messages() {
        previous = platform::setMessageBoxHook([this](const QString& text) { shown << text; });
    }
    ~Messages() { platform::setMessageBoxHook(previous); }
};

// A fresh window: the previous one really closed, every hook at its default.
inline SettingsWindow* freshWindow() {
    SettingsWindow::destroyInstance();
    settings::resetHooks();
    return SettingsWindow::instance();
}

inline QRect windowRect(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint()), control->size());
}

// The control's own Visible, whatever its page shows.
inline bool ownVisible(const QWidget* control) {
    return !control->isHidden();
}

} // namespace settingstest
