#pragma once
// The eight buttons of the main toolbar, one class per command. Each constructor gives the
// button its width, the textured rounded bezel and its template image at its size; each
// Event_Action is the command a click runs (main thread, from the event loop).

#include "app/ToolbarButton.h"

// Add: the Open dialog; the chosen picture files join the list.
class NSToolbarAddButton : public ToolbarButton {
public:
    NSToolbarAddButton();
    void Event_Action() override;
};

// Uncheck: every converted mark is cleared.
class NSToolbarUnCheckButton : public ToolbarButton {
public:
    NSToolbarUnCheckButton();
    void Event_Action() override;
};

// Remove: the whole list goes (not while a batch runs).
class NSToolbarRemoveAllButton : public ToolbarButton {
public:
    NSToolbarRemoveAllButton();
    void Event_Action() override;
};

// Remove Converted: the files marked converted go (not while a batch runs).
class NSToolbarRemoveReadyButton : public ToolbarButton {
public:
    NSToolbarRemoveReadyButton();
    void Event_Action() override;
};

// Quick Look: a press of the space bar to whatever holds the keyboard focus; the browser
// answers it with the Quick Look panel.
class NSToolbarQLookButton : public ToolbarButton {
public:
    NSToolbarQLookButton();
    void Event_Action() override;
};

// Image Settings: the settings window learns the pixel size of the first selected image (the
// first image when none is selected; 300 x 200 when no size can be read) and is shown.
class NSToolbarSettingsButton : public ToolbarButton {
public:
    NSToolbarSettingsButton();
    void Event_Action() override;
};

// Convert: starts the main window's batch timer once.
class NSToolbarConvertButton : public ToolbarButton {
public:
    NSToolbarConvertButton();
    void Event_Action() override;
};

// User Presets: the menu of saved presets.
class NSToolbarLoadUserPresetButton : public ToolbarButton {
public:
    NSToolbarLoadUserPresetButton();
    void Event_Action() override;
};

class MainWindow;

namespace ToolbarCommands {
// The pixel size Image Settings hands to the settings window for the file list and selection
// as they are now.
QSize imageSettingsSize();
// Removes every entry marked converted, then turns to the drop zone when none is left, redraws
// the browser and updates the count. Callers check that no batch runs.
void removeConverted(MainWindow* w);
} // namespace ToolbarCommands
