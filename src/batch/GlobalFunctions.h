#pragma once
// The program-wide functions of batch control: the batch start, the preference file, the user
// presets and the file-list helpers the main window, its browser and its toolbar call. All run
// on the GUI thread.

#include <QString>

#include <cstdint>

namespace GlobalFunctions {

// Starts a batch: sets isConverting, clears cancelProcess, makes a new engine (kept in
// GlobalProperties::encoder, the previous one dropped), copies the 81 settings into it from the
// settings window, the output sheet and the preferences window, starts its thread at low
// priority and switches the progress timer on. Refuses (false, nothing changed) while the thread
// of an earlier engine is still alive, so two engines never convert side by side.
bool startBatchProcess();

// The preference file: the main window's frame (when the window exists) and the preferences
// window's four switches. Loading a missing file changes nothing; write errors are swallowed
// (false). Both always leave the program running.
bool Preferences_Load();
bool Preferences_Save();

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

// File-list helpers of the main window; each does nothing without a main window.
// Appends GlobalProperties::bestanden to the file list, empties it, turns from the drop zone to
// the browser (with a fade) when the drop zone shows, focuses the browser, updates the count.
void processDroppedImages();
// An Open dialog for JPEG, PNG and TIFF files; the picture files chosen are added as dropped
// ones. Nothing while a batch runs.
void AddFiles();
// Writes the file count and the selection into the main window's count label.
void updateCountCanvas();
// Turns the main window back to its drop zone with a fade; always false.
bool changeViewtoDragndrop();
// Fades the image-info popup out and forgets it; PopupShown becomes false in any case.
void HidePopup();

// A byte count as a short text: "1.5 MB"; "0 KB " for 0.
QString ConvertToMB(std::uint64_t bytes);
// The file-count text: "No Files", "1 File", "12 Files (3 Selected)".
QString countText(int files, int selected);
// Shows the file selected in the file manager; nothing for an empty path or a missing file.
void Reveal(const QString& path);

} // namespace GlobalFunctions
