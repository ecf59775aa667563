/*
 * Makes the window each page's Qt parent, so it deletes them.
 */
#include "settings/SettingsPage.h"

#include "settings/SettingsWindow.h"

namespace settings {

SettingsPage::SettingsPage(SettingsWindow& window) : QObject(&window), window_(window) {}

} // namespace settings
