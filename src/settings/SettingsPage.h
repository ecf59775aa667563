#pragma once
// One page (or the frame) of the settings window: it describes the controls it owns and holds their
// handlers. The window makes every page's controls in the roster's creation order, so a page adds
// its specs in any order; handlers are the page's own slots, bound in each spec's `bind`.
// A page lives as long as the window (its Qt parent). GUI thread only.

#include <QObject>

class SettingsWindow;

namespace settings {

class ControlTable;

class SettingsPage : public QObject {
    Q_OBJECT
public:
    explicit SettingsPage(SettingsWindow& window);

    // Adds one spec per control of this page (ControlTable.h, ControlKinds.h).
    virtual void addControls(ControlTable& table) = 0;
    // Runs in the window's Open event, after every control has opened.
    virtual void opened() {}

protected:
    SettingsWindow& window() const { return window_; }

private:
    SettingsWindow& window_;
};

} // namespace settings
