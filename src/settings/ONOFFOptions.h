#pragma once
// Switches the resize and crop controls of the settings window's Image page on or off as a group:
// on, each is enabled at full opacity; off, disabled and dimmed to 0.8 (the two field backgrounds
// take the opacity only). Whatever `on` is, the height field, its background and its two labels end
// off, as with the width as the fixed side. Reaches the window through SettingsWindow::instance(),
// so the main window's first call creates it (hidden). Changes no visibility, page, mask, text,
// value or row. GUI thread only.

namespace GlobalFunctions {

void ONOFFOptions(bool on);

} // namespace GlobalFunctions
