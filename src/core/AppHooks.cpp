/*
 * Sends quit, open-address and update requests to a replaceable hook. With no hook set, quitting
 * and opening an address fall back to Qt, while an update check does nothing. Each setter swaps in
 * a new hook and hands back the old one, so a caller can put it back later; an empty function
 * restores the fallback.
 */
#include "core/AppHooks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace AppHooks {

namespace {
bool gQuitting = false;
std::function<void(int)> gQuitHook;
std::function<bool()> gRequestQuitHook;
std::function<void(const QString&)> gShowURLHook;
std::function<void(bool)> gCheckUpdateHook;
} // namespace

void Quit(int code) {
    // Set before the hook runs, so code reached from the hook already sees isQuitting() as true.
    // It stays set until resetQuitting().
    gQuitting = true;
    if (gQuitHook)
        gQuitHook(code);
    else
        QCoreApplication::exit(code);
}

std::function<void(int)> setQuitHook(std::function<void(int)> hook) {
    return std::exchange(gQuitHook, std::move(hook));
}

bool isQuitting() {
    return gQuitting;
}

void resetQuitting() {
    gQuitting = false;
}

bool RequestQuit() {
    // With a hook, the quitting flag changes only if the hook itself calls Quit.
    if (gRequestQuitHook) return gRequestQuitHook();
    Quit(0);
    return true;
}

std::function<bool()> setRequestQuitHook(std::function<bool()> hook) {
    return std::exchange(gRequestQuitHook, std::move(hook));
}

void ShowURL(const QString& url) {
    if (gShowURLHook)
        gShowURLHook(url);
    else
        QDesktopServices::openUrl(QUrl(url));
}

std::function<void(const QString&)> setShowURLHook(std::function<void(const QString&)> hook) {
    return std::exchange(gShowURLHook, std::move(hook));
}

void CheckUpdate(bool interactive) {
    if (gCheckUpdateHook) gCheckUpdateHook(interactive);
}

std::function<void(bool)> setCheckUpdateHook(std::function<void(bool)> hook) {
    return std::exchange(gCheckUpdateHook, std::move(hook));
}

} // namespace AppHooks
