/*
 * Takes one update check from the request to its verdict. CheckForUpdates sends the request,
 * feedFinished sorts the ended reply into failure or page, Event_PageReceived hands the page to a
 * worker thread, and feedRead brings the parsed result back for the version decision. Failures
 * along that path are logged and passed to CheckFailedMethod. The steps run from separate event
 * loop turns, so inFlight_ holds the object between them, and each step that takes over moves it
 * into a local first.
 */
#include "updater/SparkPlug.h"

#include "core/AppHooks.h"
#include "platform/MessageBox.h"
#include "updater/MessageDialog.h"
#include "updater/SparkPlugDialog.h"
#include "updater/SparkPlugProgress.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterNetwork.h"
#include "updater/UpdaterTexts.h"
#include "widgets/AppIcon.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

using updater::kLogFailure;
using updater::kLogProgress;
using updater::Log;

// The constructor is private, so checks are made here. CheckForUpdates calls shared_from_this(),
// which needs a shared_ptr that already owns the object.
std::shared_ptr<SparkPlug> SparkPlug::create() {
    // Deleted from the event loop, so a check may drop its last holder inside its own handlers.
    return std::shared_ptr<SparkPlug>(new SparkPlug, [](SparkPlug* p) { p->deleteLater(); });
}

SparkPlug::SparkPlug() {
    Log(kLogProgress, QStringLiteral("update system initialization started (SparkPlug 1.0b34)."));
    net_ = new QNetworkAccessManager(this);
    feedReader_ = new QFutureWatcher<updater::FeedResult>(this);
    // Connected once, before any future is set, so the end of the parse cannot be missed.
    connect(feedReader_, &QFutureWatcherBase::finished, this, &SparkPlug::feedRead);
    LoadSparkPlugPreferences();
    ApplicationIcon = AppIcon::image(64);
    Log(kLogProgress, QStringLiteral("update system initialization completed."));
}

SparkPlug::~SparkPlug() {
    if (reply_) {
        // abort() emits finished(); without the disconnect first, feedFinished would run on an
        // object that is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

void SparkPlug::CheckForUpdates() {
    Log(kLogProgress, QStringLiteral("update check started."));
    auto self = shared_from_this();
    if (!SilentMode) SparkPlugProgress::instance()->ShowWithMode(0, self);
    // A silent check has no progress window to hold it, so the object holds itself until the
    // answer is handled.
    inFlight_ = self;
    const QUrl url(AppCastURL);
    if (!updater::isFetchAllowed(url)) {
        // Reported from the event loop like any other answer, after CheckStarted.
        QTimer::singleShot(0, this, [this, url] {
            // Moving the pointer out ends the self-reference, while the local keeps the object
            // alive until this handler returns, whatever CheckFailedMethod lets go of.
            auto keep = std::move(inFlight_);
            const QString reason = updater::refusedAddressReason(url);
            Log(kLogFailure, QStringLiteral("update check failed. ") + reason);
            CheckFailedMethod(reason);
        });
    } else {
        feedTooLarge_ = false;
        reply_ = updater::get(net_, url);
        // A feed that says it is too large is not read at all; one that does not say stops as
        // soon as it passes the limit.
        connect(reply_, &QNetworkReply::metaDataChanged, this, &SparkPlug::keepFeedWithinLimit);
        connect(reply_, &QNetworkReply::readyRead, this, &SparkPlug::keepFeedWithinLimit);
        connect(reply_, &QNetworkReply::finished, this, &SparkPlug::feedFinished);
    }
    Q_EMIT CheckStarted();
}

void SparkPlug::keepFeedWithinLimit() {
    // feedFinished clears reply_, so a late signal finds nothing to measure.
    if (!reply_) return;
    // A missing length header converts to 0, which leaves the bytes received so far to decide.
    const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    // Nothing reads from the reply before it has finished, so bytesAvailable() is the whole amount
    // received. The limit is 4 << 20 = 4194304 bytes: a feed of exactly that size passes, one byte
    // more stops it.
    if (std::max(announced, reply_->bytesAvailable()) > kFeedLimit) {
        // Set before abort(), because the finished() it emits leads to feedFinished, which reads
        // this flag.
        feedTooLarge_ = true;
        reply_->abort();
    }
}

void SparkPlug::feedFinished() {
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    if (!reply) return;
    // The reply is still emitting finished() here, so it must not be deleted directly.
    reply->deleteLater();
    auto keep = std::move(inFlight_);
    const QUrl refused = updater::refusedAddress(reply);
    // Tested first: an aborted reply also carries an error, and the later branches would report
    // the wrong reason. The message shows the limit in MiB, 4194304 >> 20 = 4.
    if (feedTooLarge_) {
        const QString reason = QStringLiteral("The update feed is larger than %1 MiB.").arg(kFeedLimit >> 20);
        Log(kLogFailure, QStringLiteral("update check failed. ") + reason);
        CheckFailedMethod(reason);
    } else if (!refused.isEmpty()) {
        const QString reason = updater::refusedAddressReason(refused);
        Log(kLogFailure, QStringLiteral("update check failed. ") + reason);
        CheckFailedMethod(reason);
    } else if (!updater::hasHttpResponse(reply)) {
        Event_Error(int(reply->error()));
    } else if (!updater::isWholeAnswer(reply)) {
        // An error page, or a status that ends no exchange: no feed, whatever it holds.
        const QString reason = QString::fromLatin1(updater::kInvalidAppCastReason);
        Log(kLogFailure, QStringLiteral("update check failed. ") + reason);
        CheckFailedMethod(reason);
    } else {
        Event_PageReceived(reply->readAll());
    }
}

void SparkPlug::Event_Error(int code) {
    const QString reason = QStringLiteral("Socket error code %1.").arg(code);
    Log(kLogFailure, QStringLiteral("update check failed. ") + reason);
    CheckFailedMethod(reason);
}

void SparkPlug::Event_PageReceived(const QByteArray& content) {
    // Read off the GUI thread: a feed of many blocks takes its time. The check stays alive until
    // it has been read.
    inFlight_ = shared_from_this();
    const updater::Environment& env = updater::environment();
    feedReader_->setFuture(QtConcurrent::run(&updater::readAppCast, content, updater::applicationName(),
                                             env.majorVersion, env.minorVersion, env.bugVersion));
}

void SparkPlug::feedRead() {
    auto keep = std::move(inFlight_);
    const updater::FeedResult feed = feedReader_->result();
    // Stored before the result is judged, so a failed check also carries whatever information the
    // reader returned.
    ApplicationInfo = feed.applicationInfo;
    if (!feed.ok) {
        Log(kLogFailure, QStringLiteral("update check failed. ") + feed.reason);
        CheckFailedMethod(feed.reason);
        return;
    }
    CompareVersionsAndDisplayResult();
}

// Besides comparing versions, this closes the progress window of an interactive check, so it has
// to run before the result box or the offer appears.
bool SparkPlug::UpdateIsAvailable() {
    const updater::Environment& env = updater::environment();
    const bool newer = updater::isNewer(updater::parseVersion(info("NewestVersion")),
                                        {env.majorVersion, env.minorVersion, env.bugVersion});
    if (!SilentMode) SparkPlugProgress::closeFor(this);
    return newer;
}

void SparkPlug::CompareVersionsAndDisplayResult() {
    auto self = shared_from_this();
    const QString kIgnored = QStringLiteral("ignored_notification_signature");
    const QString kSkipped = QStringLiteral("skipped_version");

    // The notice comes before the version decision and its dialog is modal, so the offer waits
    // until the notice is answered.
    if (SilentMode && CheckForNotificationsInSilentMode) {
        Log(kLogProgress, QStringLiteral("notification check started."));
        const QString title = info("NotificationTitle");
        const QString message = info("NotificationMessage");
        const QString url = info("NotificationURL");
        if (title.isEmpty() || message.isEmpty()) {
            Log(kLogProgress, QStringLiteral("notification check completed. No notification found."));
        } else if (SparkPlugPreferences.contains(kIgnored)) {
            if (updater::noticeSignature(title, message)
                    .compare(SparkPlugPreferences.value(kIgnored), Qt::CaseInsensitive) != 0) {
                // A different notice has replaced the ignored one, so the old signature is
                // dropped. The new notice then shows at each silent check until the user ignores
                // it too.
                SparkPlugPreferences.remove(kIgnored);
                SaveSparkPlugPreferences();
                Log(kLogProgress, QStringLiteral("notification check completed. Notification found."));
                DisplayNotification(title, message, url);
            } else {
                Log(kLogProgress,
                    QStringLiteral("notification check completed. Notification found but ignored by user."));
            }
        } else {
            Log(kLogProgress, QStringLiteral("notification check completed. Notification found."));
            DisplayNotification(title, message, url);
        }
    }

    const QString current = info("CurrentVersion");
    const QString newest = info("NewestVersion");
    const QString skipped = SparkPlugPreferences.value(kSkipped);
    const bool available = UpdateIsAvailable();
    // Compared as text, not as version numbers: "2.1B" matches a skipped "2.1b", but "2.1.0" does
    // not match "2.1". An empty entry matches nothing, not even an empty newest version.
    const bool equalsSkipped = !skipped.isEmpty() && newest.compare(skipped, Qt::CaseInsensitive) == 0;
    const auto removeSkipped = [&] {
        // Without a stored skip there is nothing to change, so the preferences are not written.
        if (!SparkPlugPreferences.contains(kSkipped)) return;
        SparkPlugPreferences.remove(kSkipped);
        SaveSparkPlugPreferences();
    };
    const auto offer = [&] {
        Log(kLogProgress,
            QStringLiteral("update check completed. Update to version %1 available.").arg(newest));
        SparkPlugDialog::instance()->ShowFromObject(self);
    };

    bool wasSkipped = false;
    if (!available) {
        Log(kLogProgress, QStringLiteral("update check completed. No update available."));
        if (!SilentMode)
            platform::MsgBox(SparkPlugText::kNoUpdateAvailableDialogTitle() + QStringLiteral("\n\n") +
                             info("Name") + QLatin1Char(' ') + current + QLatin1Char(' ') +
                             SparkPlugText::kNoUpdateAvailableDialogMessage());
    } else if (!equalsSkipped || !AllowVersionSkip) {
        // A skip holds for one version: with "1.4" skipped and "1.5" newest, the entry is removed
        // and the offer shown. The same happens to a matching entry when skipping is not allowed.
        removeSkipped();
        offer();
    } else if (SilentMode) {
        Log(kLogProgress,
            QStringLiteral("update check completed. Update to version %1 available but skipped by user.")
                .arg(newest));
        wasSkipped = true;
    } else {
        // An interactive check offers a skipped version all the same, but leaves the entry in
        // place, so later silent checks stay quiet about it.
        offer();
    }
    // A skipped version is still reported as available; the last argument tells the two cases
    // apart and is true just for the silent skip.
    Q_EMIT CheckCompleted(available, current, newest, wasSkipped);
}

void SparkPlug::DisplayNotification(const QString& title, const QString& message, const QString& url) {
    updater::MessageDialogSpec spec;
    spec.message = title;
    spec.explanation = message;
    spec.alternateButton = SparkPlugText::kDontShowAgainCaption();
    // A button that could not open its address is left out.
    if (updater::isOpenAllowed(url)) spec.cancelButton = SparkPlugText::kMoreInformationCaption();
    spec.actionButton = SparkPlugText::kOKCaption();
    switch (updater::showMessageDialog(spec)) {
    case updater::DialogButton::Alternate:
        // Replaces any earlier signature, so one ignored notice is remembered at a time.
        // CompareVersionsAndDisplayResult compares against it at the next silent check.
        SparkPlugPreferences.insert(QStringLiteral("ignored_notification_signature"),
                                    updater::noticeSignature(title, message));
        SaveSparkPlugPreferences();
        break;
    case updater::DialogButton::Cancel:
        // The built-in alert returns Cancel just when that button was added, so the address has
        // already passed isOpenAllowed.
        AppHooks::ShowURL(url);
        break;
    case updater::DialogButton::Action:
        break;
    }
}

void SparkPlug::LoadSparkPlugPreferences() {
    SparkPlugPreferences = updater::loadPreferences(updater::applicationName());
}

void SparkPlug::SaveSparkPlugPreferences() {
    // Hands over the whole map, so callers change SparkPlugPreferences first and save afterwards.
    updater::savePreferences(updater::applicationName(), SparkPlugPreferences);
}
