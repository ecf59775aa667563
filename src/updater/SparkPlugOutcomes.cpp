// How each step of an update ended: the log line, the box, the closing of the progress window
// and the signal, in that order, as each outcome asks.

#include "updater/SparkPlug.h"

#include "core/AppHooks.h"
#include "platform/MessageBox.h"
#include "updater/SparkPlugProgress.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterTexts.h"

#include <QFileInfo>
#include <QNetworkReply>

using updater::kLogFailure;
using updater::kLogProgress;
using updater::Log;

namespace {

// The title and the message form one text, parted by an empty line.
void errorBox(const QString& message) {
    platform::MsgBox(SparkPlugText::kErrorTitle() + QStringLiteral("\n\n") + message);
}

// The program's ordinary way out: the main window's close, which saves the preferences and
// refuses while a batch runs. True when the program agreed to quit.
bool quitProgram() {
    return AppHooks::RequestQuit();
}

} // namespace

// A silent check shows no box and touches no window; only the signal carries the reason. The box
// has a fixed text.
void SparkPlug::CheckFailedMethod(const QString& reason) {
    if (!SilentMode) {
        SparkPlugProgress::closeFor(this);
        errorBox(SparkPlugText::kCheckErrorMessage());
    }
    Q_EMIT CheckFailed(reason);
}

// Member emptied and reply disconnected before abort(), which emits finished at once and would
// otherwise report the cancelled check as ended.
void SparkPlug::CheckCancelledMethod() {
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // A feed still being read is dropped with it.
    feedReader_->disconnect(this);
    // Empties the member now but holds its content until this method returns, after the signal.
    auto keep = std::move(inFlight_);
    Log(kLogProgress, QStringLiteral("update check cancelled by user."));
    Q_EMIT CheckCancelled();
}

// The progress window has already stopped the transfer and removed its folder, and closes itself
// after this returns.
void SparkPlug::DownloadCancelledMethod() {
    Log(kLogProgress, QStringLiteral("update download cancelled by user."));
    Q_EMIT DownloadCancelled();
}

// The version is stored and SaveSparkPlugPreferences called before the signal, so slots run with
// the choice already recorded.
void SparkPlug::SkipVersionButtonClickedMethod() {
    SparkPlugPreferences.insert(QStringLiteral("skipped_version"), info("NewestVersion"));
    SaveSparkPlugPreferences();
    Log(kLogProgress, QStringLiteral("update skipped by user."));
    Q_EMIT SkipVersionButtonClicked(info("NewestVersion"));
}

// Also the answer when the window manager closes the offer. Nothing is stored, unlike a skip.
void SparkPlug::RemindMeLaterButtonClickedMethod() {
    Log(kLogProgress, QStringLiteral("update ignored by user."));
    Q_EMIT RemindMeLaterButtonClicked(info("NewestVersion"));
}

// Only announces the click: the dialog has already started the download through ShowWithMode.
void SparkPlug::InstallUpdateButtonClickedMethod() {
    Q_EMIT InstallUpdateButtonClicked(info("NewestVersion"));
}

void SparkPlug::MoreInformationButtonClickedMethod() {
    Q_EMIT MoreInformationButtonClicked(info("NewestVersion"));
}

// Comes before the address is examined, so even an empty one gives DownloadStarted and then
// DownloadFailed.
void SparkPlug::DownloadStartedMethod() {
    Log(kLogProgress, QStringLiteral("update download started."));
    Q_EMIT DownloadStarted();
}

// The caller has logged the reason and must hold its own shared_ptr, because closeFor makes the
// window give up its reference while this method runs.
void SparkPlug::DownloadFailedMethod(const QString& reason) {
    SparkPlugProgress::closeFor(this);
    errorBox(SparkPlugText::kDownloadErrorMessage());
    Q_EMIT DownloadFailed(reason);
}

void SparkPlug::DownloadCompleteMethod() {
    Log(kLogProgress, QStringLiteral("update download completed."));
    Q_EMIT DownloadComplete();
}

// Same order and same need for a held reference as in DownloadFailedMethod.
void SparkPlug::InstallationFailedMethod(const QString& reason) {
    SparkPlugProgress::closeFor(this);
    errorBox(SparkPlugText::kInstallErrorMessage());
    Q_EMIT InstallationFailed(reason);
}

void SparkPlug::InstallationStartedMethod() {
    Log(kLogProgress, QStringLiteral("update installation started."));
    Q_EMIT InstallationStarted();
}

// Listeners hear of the finished installation before the program is asked to quit, so they also
// hear it when the quit is refused.
void SparkPlug::InstallationCompleteMethod(const QString& bundlePath) {
    SparkPlugProgress::closeFor(this);
    Log(kLogProgress, QStringLiteral("update installation completed."));
    Q_EMIT InstallationComplete(info("NewestVersion"));
    // The new copy is started under the running program's file name: folder /opt/Tool.app and
    // executable "tool" give /opt/Tool.app/tool.
    const QString program =
        bundlePath + QLatin1Char('/') + QFileInfo(updater::environment().executableFile).fileName();
    if (!quitProgram()) {
        // A batch is running: the program stays; the new version starts at the next launch.
        Log(kLogProgress, QStringLiteral("update relaunch postponed. The program did not quit."));
        return;
    }
    // Reached only after the program agreed to quit, so a refusal never starts a second copy.
    updater::relaunch(program, {});
}

void SparkPlug::ExtractStartedMethod() {
    Log(kLogProgress, QStringLiteral("update extraction started."));
    Q_EMIT ExtractStarted();
}

// Called from ShowWithMode in mode 3, when the unpacked install has been checked and the window
// offers to install it.
void SparkPlug::ExtractCompleteMethod() {
    Log(kLogProgress, QStringLiteral("update extraction completed."));
    Q_EMIT ExtractComplete();
}

void SparkPlug::ExtractFailedMethod(const QString& reason) {
    SparkPlugProgress::closeFor(this);
    errorBox(SparkPlugText::kExtractErrorMessage());
    Q_EMIT ExtractFailed(reason);
}

// Writes its own log line, unlike the other failures, whose callers do. The log names the expected
// value first, the signal the calculated one.
void SparkPlug::InvalidSignatureMethod(const QString& calculated, const QString& expected) {
    SparkPlugProgress::closeFor(this);
    Log(kLogFailure, QStringLiteral("update signature check failed. Expected ") + expected +
                         QStringLiteral(" but got ") + calculated + QLatin1Char('.'));
    errorBox(SparkPlugText::kInvalidSignatureErrorMessage());
    Q_EMIT InvalidSignature(calculated, expected);
}

// Counts as a cancellation and not an error: logged as progress, with its own title in the box.
void SparkPlug::InstallationCancelledMethod() {
    SparkPlugProgress::closeFor(this);
    Log(kLogProgress, QStringLiteral("update installation cancelled. Authorization failed."));
    platform::MsgBox(SparkPlugText::kInstallCancelledTitle() + QStringLiteral("\n\n") +
                     SparkPlugText::kInstallCancelledMessage());
    Q_EMIT InstallationCancelled();
}

// The signal goes out before the quit is tried. A refusal has no further effect here: the program
// simply stays.
void SparkPlug::QuitButtonClickedMethod() {
    Log(kLogProgress, QStringLiteral("update ignored by user."));
    Q_EMIT QuitButtonClicked(info("NewestVersion"));
    quitProgram();
}
