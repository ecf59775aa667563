#pragma once
// One update check: fetches the feed, decides, shows the feed's notice and the offer, and
// reports how each later step ended. GUI thread only.
//
// Ownership: made by create() and held through shared pointers, by the check's request while it
// is in flight and by the offer dialog and the progress window while they serve it; it is
// deleted (later, from the event loop) when the last of them lets go. A check is used once.
//
// Every path of a check ends in exactly one of the signals CheckFailed, CheckCancelled or
// CheckCompleted; every path after the offer in one of the outcome signals below.

#include "updater/AppCast.h"
#include "updater/UpdaterPreferences.h"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

class SparkPlug : public QObject, public std::enable_shared_from_this<SparkPlug> {
    Q_OBJECT
public:
    static std::shared_ptr<SparkPlug> create();
    ~SparkPlug() override;

    // A feed larger than this fails the check unread.
    static constexpr qint64 kFeedLimit = qint64(4) << 20;

    QString AppCastURL;
    updater::Info ApplicationInfo;
    bool SilentMode = false;
    QImage ApplicationIcon;
    bool AllowVersionSkip = true;
    bool AllowUpdateInstall = true;
    bool CheckForNotificationsInSilentMode = true;
    updater::Preferences SparkPlugPreferences;
    bool RequireUpdateInstall = false;

    // Sends the feed request; the answer arrives later and is read off the GUI thread. Shows the
    // progress window unless silent.
    void CheckForUpdates();

    // Outcomes, each logging, telling the user and closing the progress window as its step asks.
    void CheckCancelledMethod();
    void DownloadCancelledMethod();
    void SkipVersionButtonClickedMethod();
    void RemindMeLaterButtonClickedMethod();
    void InstallUpdateButtonClickedMethod();
    void MoreInformationButtonClickedMethod();
    void DownloadStartedMethod();
    void DownloadFailedMethod(const QString& reason);
    void DownloadCompleteMethod();
    void InstallationFailedMethod(const QString& reason);
    void InstallationStartedMethod();
    // The new version stands at bundlePath: the program quits through the main window's close
    // (which saves the preferences and refuses during a batch) and, once it has agreed to quit,
    // the new program is started.
    void InstallationCompleteMethod(const QString& bundlePath);
    void ExtractStartedMethod();
    void ExtractCompleteMethod();
    void ExtractFailedMethod(const QString& reason);
    void InvalidSignatureMethod(const QString& calculated, const QString& expected);
    void InstallationCancelledMethod();
    void LoadSparkPlugPreferences();
    void SaveSparkPlugPreferences();
    void QuitButtonClickedMethod();

    QString info(const char* key) const { return ApplicationInfo.value(QLatin1String(key)); }

Q_SIGNALS:
    void CheckFailed(const QString& reason);
    void CheckCompleted(bool updateAvailable, const QString& currentVersion, const QString& newestVersion,
                        bool skipped);
    void CheckCancelled();
    void DownloadCancelled();
    void DownloadComplete();
    void DownloadFailed(const QString& reason);
    void DownloadStarted();
    void CheckStarted();
    void InstallationStarted();
    void InstallationFailed(const QString& reason);
    void InstallationComplete(const QString& newestVersion);
    void SkipVersionButtonClicked(const QString& newestVersion);
    void RemindMeLaterButtonClicked(const QString& newestVersion);
    void MoreInformationButtonClicked(const QString& newestVersion);
    void InstallUpdateButtonClicked(const QString& newestVersion);
    void ExtractComplete();
    void ExtractStarted();
    void ExtractFailed(const QString& reason);
    void InvalidSignature(const QString& calculated, const QString& expected);
    void InstallationCancelled();
    void QuitButtonClicked(const QString& newestVersion);

private:
    SparkPlug();

    void Event_PageReceived(const QByteArray& content);
    void Event_Error(int code);
    bool UpdateIsAvailable();
    void CompareVersionsAndDisplayResult();
    void DisplayNotification(const QString& title, const QString& message, const QString& url);
    void CheckFailedMethod(const QString& reason);
    void keepFeedWithinLimit();
    void feedFinished();
    void feedRead();

    QNetworkAccessManager* net_ = nullptr;
    QPointer<QNetworkReply> reply_;
    bool feedTooLarge_ = false;
    QFutureWatcher<updater::FeedResult>* feedReader_ = nullptr;
    // Keeps a check alive while its request is in flight, also when no window holds it.
    std::shared_ptr<SparkPlug> inFlight_;
};
