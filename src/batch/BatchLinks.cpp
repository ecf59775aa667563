/*
 * Points the settings hook for naming presets at UserPresetWindow, finding the settings window at
 * call time.
 */
#include "batch/BatchLinks.h"

#include "batch/UserPresetWindow.h"
#include "settings/SettingsHooks.h"
#include "settings/SettingsWindow.h"

namespace batch {

void installLinks() {
    settings::hooks().openPresetNameDialog = [] { UserPresetWindow::ShowModal(SettingsWindow::existing()); };
}

} // namespace batch
