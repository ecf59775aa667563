#pragma once
// Where update checks start. GUI thread only.

namespace GlobalFunctions {

// Starts one update check and returns at once. interactive: the progress window and a box for
// every result (the menu); otherwise silent unless there is a notice or a newer version (start-up).
// An interactive check while the progress window serves another check starts nothing and brings
// that window to the front.
void CheckUpdate(bool interactive);

} // namespace GlobalFunctions

namespace updater {

// Makes the shell's update hook start checks through CheckUpdate. Call once at start-up.
void installCheckUpdate();

} // namespace updater
