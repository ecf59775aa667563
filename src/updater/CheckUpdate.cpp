#include "updater/CheckUpdate.h"

#include "core/AppHooks.h"
#include "updater/SparkPlug.h"
#include "updater/SparkPlugProgress.h"
#include "updater/UpdaterEnvironment.h"

namespace GlobalFunctions {

void CheckUpdate(bool interactive) {
    if (interactive && SparkPlugProgress::existing()) {
        SparkPlugProgress::existing()->raise();
        SparkPlugProgress::existing()->activateWindow();
        return;
    }
    const std::shared_ptr<SparkPlug> check = SparkPlug::create();
    check->AllowVersionSkip = false;
    // Without a folder install the user could replace, the offer leads to the web page instead.
    check->AllowUpdateInstall = updater::canInstallInPlace();
    check->AppCastURL = updater::environment().appCastURL;
    check->SilentMode = !interactive;
    check->CheckForUpdates();
}

} // namespace GlobalFunctions

namespace updater {

void installCheckUpdate() {
    AppHooks::setCheckUpdateHook(&GlobalFunctions::CheckUpdate);
}

} // namespace updater
