#include "app/ShellLinks.h"

#include <QWidget>

namespace ShellLinks {

void showPreferences() {}
void Preferences_Load() {}
void Preferences_Save() {}

void updateCountCanvas() {}
void changeViewtoDragndrop() {}
void HidePopup() {}
void AddFiles() {}
void UserPreset_ShowMenu() {}

void setDestinationPath(const QString&) {}
void cancelBatchFromToolbar() {}
void openOutputSheet(int) {}

QWidget* createSettingsWindow() {
    return nullptr;
}
QWidget* settingsWindow() {
    return nullptr;
}
void setSettingsImageSize(int, int) {}
void showSettingsWindow() {}

} // namespace ShellLinks
