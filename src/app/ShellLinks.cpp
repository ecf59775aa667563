#include "app/ShellLinks.h"

#include "settings/ONOFFOptions.h"
#include "settings/SettingsWindow.h"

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
    SettingsWindow* w = SettingsWindow::instance();
    GlobalFunctions::ONOFFOptions(false);
    // The levels controls stay hidden until a histogram has been made.
    for (const char* name :
         {"histo", "tbInputFrom", "tbInputTo", "tbOutPutFrom", "tbOutputTo", "StaticText1", "StaticText2"})
        if (QWidget* c = w->findControl(QString::fromLatin1(name))) c->setVisible(false);
    return w;
}

QWidget* settingsWindow() {
    return SettingsWindow::existing();
}

void setSettingsImageSize(int width, int height) {
    SettingsWindow* w = SettingsWindow::instance();
    w->iniWidth = width;
    w->iniHeight = height;
}

void showSettingsWindow() {
    SettingsWindow* w = SettingsWindow::instance();
    w->setVisible(true);
    w->raise();
    w->activateWindow();
}

} // namespace ShellLinks
