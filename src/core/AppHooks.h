#pragma once
// What the lower layers ask of the program as a whole: quitting, opening an address, an update
// check. The program installs each at start-up (the application object, the main window, the
// updater); until then each has a safe default, and tests replace them. GUI thread only.

#include <QString>

#include <functional>

namespace AppHooks {

// Ends the event loop with this exit code; tests replace it. Marks the program as quitting.
void Quit(int code);
std::function<void(int)> setQuitHook(std::function<void(int)> hook);
// Whether Quit has been called (and the application object not made anew since).
bool isQuitting();
void resetQuitting();

// The program's ordinary way out, as the user's closing the main window: it may refuse (a batch
// runs). True when the program agreed to quit. Without a hook: Quit(0), true.
bool RequestQuit();
std::function<bool()> setRequestQuitHook(std::function<bool()> hook);

// Opens an address in the default web browser; tests replace it.
void ShowURL(const QString& url);
std::function<void(const QString&)> setShowURLHook(std::function<void(const QString&)> hook);

// Starts an update check (interactive: the user is told about failures and about being up to
// date). Returns at once. The updater installs itself here; until then a check does nothing.
void CheckUpdate(bool interactive);
std::function<void(bool)> setCheckUpdateHook(std::function<void(bool)> hook);

// The maker's home page, opened by the Help menu.
inline constexpr const char* kMakerHomePage = "https://www.dravelle.com/";

} // namespace AppHooks
