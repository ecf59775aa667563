/*
 * Forwards the shell's requests to the batch routines, the output sheet and the settings window,
 * so that callers need not include those headers. Most functions pass straight through;
 * createSettingsWindow also attaches the window to the main window and sets its first state.
 */
#include "app/ShellLinks.h"

#include "app/MainWindow.h"
#include "batch/GlobalFunctions.h"
#include "batch/PrefWindow.h"
#include "batch/StartSheet.h"
#include "settings/ONOFFOptions.h"
#include "settings/SettingsWindow.h"

#include <QLineEdit>
#include <QWidget>

namespace ShellLinks {

void showPreferences() {
    PrefWindow::instance()->showWindow();
}
void Preferences_Load() {
    GlobalFunctions::Preferences_Load();
}
void Preferences_Save() {
    GlobalFunctions::Preferences_Save();
}

void updateCountCanvas() {
    GlobalFunctions::updateCountCanvas();
}
void changeViewtoDragndrop() {
    GlobalFunctions::changeViewtoDragndrop();
}
void HidePopup() {
    GlobalFunctions::HidePopup();
}
void AddFiles() {
    GlobalFunctions::AddFiles();
}
void UserPreset_ShowMenu() {
    GlobalFunctions::UserPreset_ShowMenu();
}

void setDestinationPath(const QString& text) {
    StartSheet::instance()->DestinationPath->setText(text);
}
void cancelBatchFromToolbar() {
    StartSheet::instance()->cancelByMainWindow();
}
void openOutputSheet(int toConvert) {
    StartSheet::instance()->openForBatch(MainWindow::existing(), toConvert);
}
bool outputSheetShown() {
    return StartSheet::instance()->isVisible();
}
void outputSheetProgressTick(bool batchEnded) {
    StartSheet::instance()->progressTick(batchEnded);
}

QWidget* createSettingsWindow() {
    // The parent is changed only when it differs, because setParent hides the widget. The present
    // flags are passed along, as setParent without them would turn the window into an embedded
    // child. Control names that are not found are skipped.
    SettingsWindow* w = SettingsWindow::instance();
    // A floating panel of the main window (transient for it): a click on the main window does
    // not put it behind.
    if (MainWindow* main = MainWindow::existing(); main && w->parentWidget() != main)
        w->setParent(main, w->windowFlags());
    GlobalFunctions::ONOFFOptions(false);
    // The levels controls stay hidden until a histogram has been made.
    for (const char* name :
         {"histo", "tbInputFrom", "tbInputTo", "tbOutPutFrom", "tbOutputTo", "StaticText1", "StaticText2"})
        if (QWidget* c = w->findControl(QString::fromLatin1(name))) c->setVisible(false);
    return w;
}

QWidget* settingsWindow() {
    // Can be null, so callers must check the result.
    return SettingsWindow::existing();
}

void setSettingsImageSize(int width, int height) {
    SettingsWindow* w = SettingsWindow::instance();
    // Only stores the two numbers; nothing is redrawn or shown from here.
    w->iniWidth = width;
    w->iniHeight = height;
}

void showSettingsWindow() {
    SettingsWindow* w = SettingsWindow::instance();
    // Show first: raising and activating are meant for a window already on the screen.
    w->setVisible(true);
    w->raise();
    w->activateWindow();
}

} // namespace ShellLinks
