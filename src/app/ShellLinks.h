#pragma once
// The shell's calls into the batch control and the settings window, in one place. Each is a
// plain call of the routine it names; until that routine exists it does nothing.
// GUI thread only.

#include <QString>

class QWidget;

namespace ShellLinks {

// Preferences.
void showPreferences();
void Preferences_Load();
void Preferences_Save();

// File list and main window.
void updateCountCanvas();
void changeViewtoDragndrop();
void HidePopup();
void AddFiles();
void UserPreset_ShowMenu();

// Output sheet.
void setDestinationPath(const QString& text);
// The toolbar's Convert during a batch: cancel it and restore the sheet's buttons.
void cancelBatchFromToolbar();
// Opens the sheet for a new batch of this many files.
void openOutputSheet(int toConvert);
// Whether the output sheet is on the screen.
bool outputSheetShown();
// The sheet's part of a progress tick: with batchEnded, the sheet goes, whatever its state.
void outputSheetProgressTick(bool batchEnded);

// Settings window: created hidden with its resize and crop controls off and its levels
// controls hidden; null while there is none.
QWidget* createSettingsWindow();
QWidget* settingsWindow();
void setSettingsImageSize(int width, int height);
// Shows the settings window and brings it to the front.
void showSettingsWindow();

} // namespace ShellLinks
