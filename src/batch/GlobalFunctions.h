#pragma once
// The program-wide functions of batch control: the batch start, the preference file, the user
// presets and the file-list helpers the main window, its browser and its toolbar call. All run
// on the GUI thread.

#include <QString>

#include <cstdint>

class QWidget;

namespace GlobalFunctions {

// Starts a batch: sets isConverting, clears cancelProcess, makes a new engine (kept in
// GlobalProperties::encoder, the previous one dropped), copies the 81 settings into it from the
// settings window, the output sheet and the preferences window, starts its thread at low
// priority and switches the progress timer on. Refuses (false, nothing changed) while the thread
// of an earlier engine is still alive, so two engines never convert side by side.
bool startBatchProcess();

// The preference file: window is the main window, whose frame is read or restored; the switches
// are the preferences window's. Loading a missing file changes nothing; write errors are
// swallowed (false). Both always leave the program running.
bool Preferences_Load(QWidget* window);
bool Preferences_Save(QWidget* window);

// Writes the current settings as the preset name (as the preset-name dialog hands it over).
// Written through a temporary file renamed into place, so a failed save keeps the old preset.
// Shows "you do not have the permission to write the plist file" for an existing preset that may
// not be changed, and "Could not write plist file!" when the write fails; false then.
bool UserPreset_Save(const QString& name);
// Applies the preset file fileName of the presets folder to the settings controls, raising their
// handlers as a user's change would. False (nothing changed) when it cannot be read.
bool UserPreset_Load(const QString& fileName);
// Pops up the preset files at the mouse and loads the chosen one; "No User Presets Found." when
// the presets folder is missing or empty.
void UserPreset_ShowMenu();

// A byte count as a short text: "1.5 MB"; "0 KB " for 0.
QString ConvertToMB(std::uint64_t bytes);
// The file-count text: "No Files", "1 File", "12 Files (3 Selected)".
QString countText(int files, int selected);
// Shows the file selected in the file manager; nothing for an empty path or a missing file.
void Reveal(const QString& path);

} // namespace GlobalFunctions
