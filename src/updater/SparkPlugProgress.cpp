/*
 * Carries one update through its stages in a single small window: checking, downloading,
 * unpacking, ready and installing, as modes 0 to 4. ShowWithMode sets the window up for a mode and
 * starts its work; the end of that work either calls ShowWithMode for the next mode or an outcome
 * method of the check, which closes the window through closeFor. Mode 3 waits for a click on the
 * button. The attempt's folder, archive, reply and claimed trash place are members, so cancelling,
 * failing and destruction can each clean up what exists by then. Network and process signals and
 * the unpacking result are handled on the GUI thread; only the unpacking runs on a worker.
 */
#include "updater/SparkPlugProgress.h"

#include "platform/FileRef.h"
#include "platform/Folders.h"
#include "updater/SparkPlug.h"
#include "updater/TrashPlace.h"
#include "updater/UpdateArchive.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterNetwork.h"
#include "updater/UpdaterTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using updater::kLogFailure;
using updater::kLogProgress;
using updater::Log;

namespace {

// Emptied when the window starts to close, ahead of its deletion, so instance() never returns a
// window on its way out.
QPointer<SparkPlugProgress> gProgress;

// The archive's fixed name inside an attempt's folder, and the folder it unpacks into.
const char* const kArchiveName = "update.zip";
const char* const kExtractName = "extracted";

QFont labelFont(int pixels, bool bold) {
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// The unpacked install, when the feed's name is a plain file name.
QString extractedBundle(const QString& folder, const QString& name) {
    // A slash in the name could lead out of the folder, so it gives an empty path, which
    // isInstallFolder refuses. Name "Tool" gives "Tool.app" inside the folder.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/'))) return {};
    return folder + QLatin1Char('/') + name + QStringLiteral(".app");
}

// An install folder holding the program by the running program's name.
bool isInstallFolder(const QString& bundle) {
    const QFileInfo folder(bundle);
    // isDir() and isFile() follow symbolic links, so links are refused separately, here for the
    // folder and below for the program.
    if (bundle.isEmpty() || !folder.isDir() || folder.isSymLink()) return false;
    const QFileInfo program(bundle + QLatin1Char('/') +
                            QFileInfo(updater::environment().executableFile).fileName());
    return program.isFile() && !program.isSymLink();
}

} // namespace

// Returns an empty window when it has to create one; ShowWithMode gives it a check.
SparkPlugProgress* SparkPlugProgress::instance() {
    if (!gProgress) gProgress = new SparkPlugProgress;
    return gProgress;
}

SparkPlugProgress* SparkPlugProgress::existing() {
    return gProgress;
}

// Does nothing when no window is open or the open one serves another check, so an outcome method
// can call it regardless.
void SparkPlugProgress::closeFor(const SparkPlug* check) {
    if (gProgress && gProgress->CalledFrom.get() == check) gProgress->closeWindow();
}

// False for a window without a check: that one may be taken over.
bool SparkPlugProgress::servesAnother(const SparkPlug* check) {
    return gProgress && gProgress->CalledFrom && gProgress->CalledFrom.get() != check;
}

// Builds the widgets only. No work starts until ShowWithMode is called.
SparkPlugProgress::SparkPlugProgress() {
    setObjectName(QStringLiteral("SparkPlugProgress"));
    setAttribute(Qt::WA_DeleteOnClose);
    // No close, minimise or zoom button: the stages end through the window's own button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    setFixedSize(384, 107);

    cvApplicationIcon_ = new QLabel(this);
    cvApplicationIcon_->setObjectName(QStringLiteral("cvApplicationIcon"));
    cvApplicationIcon_->setGeometry(21, 14, 64, 64);
    cvApplicationIcon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblSubtitle_ = new QLabel(this);
    lblSubtitle_->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle_->setGeometry(108, 14, 256, 20);
    lblSubtitle_->setFont(labelFont(13, true));

    pbProgress_ = new QProgressBar(this);
    pbProgress_->setObjectName(QStringLiteral("pbProgress"));
    pbProgress_->setGeometry(108, 39, 256, 20);
    pbProgress_->setTextVisible(false);
    // A range of 0 to 0 makes the bar a busy indicator without a value.
    pbProgress_->setRange(0, 0);

    pbCancel_ = new QPushButton(this);
    pbCancel_->setObjectName(QStringLiteral("pbCancel"));
    pbCancel_->setGeometry(281, 67, 83, 20);
    pbCancel_->setAutoDefault(false);
    connect(pbCancel_, &QPushButton::clicked, this, &SparkPlugProgress::pbCancel_Action);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName(QStringLiteral("lblStatus"));
    lblStatus_->setGeometry(108, 67, 161, 20);
    lblStatus_->setFont(labelFont(13, false));

    DownloadSocket_ = new QNetworkAccessManager(this);
    // The watcher reports the worker's end through the event loop, so extractFinished runs on the
    // GUI thread and may touch the widgets.
    extract_ = new QFutureWatcher<updater::ExtractOutcome>(this);
    connect(extract_, &QFutureWatcherBase::finished, this, &SparkPlugProgress::extractFinished);

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The order matters: the transfer stops, then the worker is waited for, then the helper is let go.
// The wait blocks until the unpacking ends; the signal is disconnected first so that
// extractFinished does not run on a window being destroyed.
SparkPlugProgress::~SparkPlugProgress() {
    dropDownload();
    extract_->disconnect(this);
    extract_->waitForFinished();
    // A QProcess destroyed with its parent would kill the running script. It is detached and
    // deletes itself once the script has finished.
    if (helper_) {
        helper_->disconnect(this);
        // The helper finishes its renames on its own; it is never killed half-way.
        helper_->setParent(nullptr);
        connect(helper_, &QProcess::finished, helper_, &QObject::deleteLater);
    }
    // A running helper still needs the claimed place, so it is given back only when there is none.
    if (trashPlace_ && !helper_) updater::releaseTrashPlace(*trashPlace_);
}

// Empty when there is no attempt, which the callers' checks turn into a failure.
QString SparkPlugProgress::extractFolder() const {
    return TemporaryDirectory_.isEmpty()
               ? QString()
               : TemporaryDirectory_ + QLatin1Char('/') + QLatin1String(kExtractName);
}

// Refuses a different check while one is served, and only brings the window forward. Otherwise the
// stage's work starts inside this call and may already have failed and closed the window on
// return, so true means accepted, not still running. Callers pass a shared_ptr of their own, since
// CalledFrom can be emptied meanwhile.
bool SparkPlugProgress::ShowWithMode(int mode, std::shared_ptr<SparkPlug> calledFrom) {
    if (CalledFrom && CalledFrom != calledFrom) {
        raise();
        activateWindow();
        return false;
    }
    DisplayMode_ = mode;
    CalledFrom = std::move(calledFrom);
    cvApplicationIcon_->setPixmap(QPixmap::fromImage(CalledFrom->ApplicationIcon));
    setWindowTitle(SparkPlugProgressText::kTitle() + QLatin1Char(' ') + updater::applicationName());
    lblStatus_->clear();
    if (mode == 3) {
        // A range of 0 to 1 with value 1 shows a full bar.
        pbProgress_->setRange(0, 1);
        pbProgress_->setValue(1);
        pbCancel_->setText(SparkPlugProgressText::kInstallAndRelaunchCaption());
        // Wider for the longer caption, with the right edge kept: 214 + 150 and 281 + 83 both give
        // 364.
        pbCancel_->setGeometry(214, 67, 150, 20);
        pbCancel_->setEnabled(true);
        pbCancel_->setDefault(true);
    } else {
        pbProgress_->setRange(0, 0);
        pbProgress_->setValue(0);
        pbCancel_->setText(SparkPlugProgressText::kCancelCaption());
        pbCancel_->setGeometry(281, 67, 83, 20);
        pbCancel_->setEnabled(true);
        pbCancel_->setDefault(false);
    }
    // Shown before the stage's work starts, so a work that ends at once closes it for good.
    show();
    raise();
    activateWindow();

    switch (mode) {
    case 0:
        lblSubtitle_->setText(SparkPlugProgressText::kCheckingForUpdates());
        break;
    case 1:
        lblSubtitle_->setText(SparkPlugProgressText::kDownloadingUpdate());
        StartDownload();
        break;
    case 2:
        lblSubtitle_->setText(SparkPlugProgressText::kExtractingUpdate());
        // Unpacking cannot be cancelled, so the button is off until mode 3 enables it again.
        pbCancel_->setEnabled(false);
        StartExtract();
        break;
    case 3:
        // The wide button starts at x 214 and would overlap the status label, which reaches from
        // 108 to 269.
        lblStatus_->hide();
        lblSubtitle_->setText(SparkPlugProgressText::kReadyToInstall());
        CalledFrom->ExtractCompleteMethod();
        break;
    case 4:
        lblSubtitle_->setText(SparkPlugProgressText::kInstallingUpdate());
        pbCancel_->setEnabled(false);
        // Paints at once, because StartInstall does its checks on this thread before the event
        // loop could paint.
        repaint();
        StartInstall();
        break;
    default:
        break;
    }
    return true;
}

// One button serves all modes, so DisplayMode_ decides what it does. The local reference keeps the
// check alive after closeWindow lets go of it.
void SparkPlugProgress::pbCancel_Action() {
    if (!CalledFrom) return;
    auto check = CalledFrom;
    switch (DisplayMode_) {
    case 0:
        check->CheckCancelledMethod();
        closeWindow();
        break;
    case 1:
        // The archive file has to be closed before its folder is removed, and both are gone before
        // the check tells its listeners.
        dropDownload();
        dropAttempt();
        check->DownloadCancelledMethod();
        closeWindow();
        break;
    case 3:
        // In mode 3 the same button carries the install caption, and a click starts the
        // installation.
        ShowWithMode(4, check);
        break;
    default:
        break;
    }
}

// closed_ is set by closeWindow just before its own close(), which is how that close is told from
// one by the window manager.
void SparkPlugProgress::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    // A close from the window manager cancels a check or a download; unpacking, waiting to
    // install and installing end only through the window's own button or their outcome.
    if (DisplayMode_ == 0 || DisplayMode_ == 1) {
        event->ignore();
        // After this close has ended: the cancel closes the window itself.
        QMetaObject::invokeMethod(this, &SparkPlugProgress::pbCancel_Action, Qt::QueuedConnection);
    } else if (CalledFrom) {
        event->ignore();
    } else {
        // No check is served, so nothing has to be cancelled; the window is marked closed just as
        // closeWindow would do it.
        closed_ = true;
        if (gProgress == this) gProgress = nullptr;
        event->accept();
    }
}

// QDialog sends Escape here, and the empty override keeps the window open.
void SparkPlugProgress::reject() {
    // Escape presses nothing.
}

// Repeated calls do nothing, which matters because an outcome method may already have closed the
// window through closeFor. The object lives until the event loop deletes it, so methods further up
// the call stack can still return through it.
void SparkPlugProgress::closeWindow() {
    if (closed_) return;
    closed_ = true;
    if (gProgress == this) gProgress = nullptr;
    dropDownload();
    close();
    // Released last: the check may be the caller.
    CalledFrom.reset();
}

// Emptying the member and disconnecting come before abort(), which emits finished at once and
// would run downloadFinished for a cancelled transfer. The partial file is closed but not deleted;
// dropAttempt does that.
void SparkPlugProgress::dropDownload() {
    if (QNetworkReply* reply = download_) {
        download_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (zip_.isOpen()) zip_.close();
}

void SparkPlugProgress::dropAttempt() {
    // By descriptor: what a refused archive unpacked may lie deeper than a path can name.
    if (!TemporaryDirectory_.isEmpty()) platform::removeTree(TemporaryDirectory_);
    // Empty paths mean that there is no attempt, and later stages test for that.
    TemporaryDirectory_.clear();
    ZipFile_.clear();
}

// --- Download -------------------------------------------------------------------------------

void SparkPlugProgress::StartDownload() {
    // Each early return below follows DownloadFailedMethod, which closes this window and empties
    // CalledFrom; the local reference keeps the check alive through it.
    auto check = CalledFrom;
    check->DownloadStartedMethod();
    const QString address = check->info("DownloadURL");
    if (address.isEmpty()) {
        Log(kLogFailure, QStringLiteral("update download failed. Invalid download URL."));
        check->DownloadFailedMethod(QStringLiteral("Invalid download URL."));
        return;
    }
    const QUrl url(address);
    if (!updater::isFetchAllowed(url)) {
        const QString reason = updater::refusedAddressReason(url);
        Log(kLogFailure, QStringLiteral("update download failed. ") + reason);
        check->DownloadFailedMethod(reason);
        return;
    }
    // A private folder per attempt (mode 0700), inside the program's own Temporary folder.
    const platform::FileRef temporary = platform::SpecialFolder::Temporary();
    TemporaryDirectory_.clear();
    if (!temporary.isNull()) {
        // Qt replaces the six X with random characters. Automatic removal is switched off below
        // because this object ends with the block while the folder must last until the
        // installation.
        QTemporaryDir attempt(temporary.posixPath() + QStringLiteral("/update-XXXXXX"));
        attempt.setAutoRemove(false);
        if (attempt.isValid()) TemporaryDirectory_ = attempt.path();
    }
    ZipFile_ = TemporaryDirectory_.isEmpty()
                   ? QString()
                   : TemporaryDirectory_ + QLatin1Char('/') + QLatin1String(kArchiveName);
    zip_.setFileName(ZipFile_);
    // NewOnly fails when the file already exists, so the archive is never written into something
    // found there.
    if (ZipFile_.isEmpty() || !zip_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        dropAttempt();
        const QString reason = QStringLiteral("The Temporary folder cannot be written.");
        Log(kLogFailure, QStringLiteral("update download failed. ") + reason);
        check->DownloadFailedMethod(reason);
        return;
    }
    // Left over from an earlier attempt, the flag would make downloadReadyRead ignore all data of
    // this one.
    writeFailed_ = false;
    download_ = updater::get(DownloadSocket_, url);
    connect(download_, &QNetworkReply::readyRead, this, &SparkPlugProgress::downloadReadyRead);
    connect(download_, &QNetworkReply::downloadProgress, this,
            &SparkPlugProgress::DownloadSocket_ReceiveProgress);
    connect(download_, &QNetworkReply::finished, this, &SparkPlugProgress::downloadFinished);
}

// Writes the data as it arrives, so the archive is not gathered in memory.
void SparkPlugProgress::downloadReadyRead() {
    if (!download_ || writeFailed_) return;
    // Bodies of redirects are not handed out, so the file holds the final response only.
    const QByteArray data = download_->readAll();
    if (zip_.write(data) != data.size()) {
        // Set before abort(), which runs downloadFinished at once; the flag stops another read
        // there and names the cause of the failure.
        writeFailed_ = true;
        download_->abort();
    }
}

void SparkPlugProgress::downloadFinished() {
    QNetworkReply* reply = download_;
    if (!reply) return;
    // Takes the last buffered bytes while download_ is still set, since downloadReadyRead returns
    // without it.
    downloadReadyRead();
    download_ = nullptr;
    reply->deleteLater();
    // What is still buffered may not fit either: a short file would pass for a bad signature.
    if (zip_.isOpen() && !zip_.flush()) writeFailed_ = true;
    // The file must be complete on disk before the next stage opens it by name.
    zip_.close();
    auto check = CalledFrom;
    const QUrl refused = updater::refusedAddress(reply);
    // A download that did not end whole is removed at once, not at quit: it may fill the disk.
    const bool whole = updater::isWholeAnswer(reply);
    if (writeFailed_ || !refused.isEmpty() || !whole) dropAttempt();
    // Tested first: the abort after a failed write also leaves an error in the reply, which would
    // hide the real cause.
    if (writeFailed_) {
        const QString reason = QStringLiteral("The update could not be written to the Temporary folder.");
        Log(kLogFailure, QStringLiteral("update download failed. ") + reason);
        check->DownloadFailedMethod(reason);
    } else if (!refused.isEmpty()) {
        const QString reason = updater::refusedAddressReason(refused);
        Log(kLogFailure, QStringLiteral("update download failed. ") + reason);
        check->DownloadFailedMethod(reason);
    } else if (!whole && updater::hasHttpResponse(reply)) {
        // An error page is no archive: it fails here, not at the signature.
        const QString reason = QStringLiteral("The server answered with status %1.")
                                   .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        Log(kLogFailure, QStringLiteral("update download failed. ") + reason);
        check->DownloadFailedMethod(reason);
    } else if (!whole) {
        // No HTTP answer came at all, so the network error's number is all there is to report.
        DownloadSocket_Error(int(reply->error()));
    } else {
        DownloadSocket_DownloadComplete();
    }
}

QString SparkPlugProgress::progressText(qint64 received, qint64 total) {
    const auto mb = [](qint64 bytes) { return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1); };
    return mb(received) + QStringLiteral(" MB ") + SparkPlugProgressText::kMBSeparator() + QLatin1Char(' ') +
           mb(total) + QStringLiteral(" MB");
}

// Qt reports an unknown size as -1. For a known one of 3 GiB, 3221225472 bytes is beyond an int,
// but the bar's maximum becomes 3145728.
void SparkPlugProgress::DownloadSocket_ReceiveProgress(qint64 received, qint64 total) {
    // A size the server does not tell counts as 0: the bar stays indeterminate.
    total = std::max<qint64>(total, 0);
    lblStatus_->setText(progressText(received, total));
    // The bar counts in KiB so sizes beyond 2 GiB still fit its int range.
    pbProgress_->setRange(0, int(total / 1024));
    // The smaller of the two keeps the value within the range; with an unknown size it is 0.
    pbProgress_->setValue(int(std::min(received, total) / 1024));
}

// The code is the QNetworkReply error value, so a host that was not found gives "Socket error code
// 3."
void SparkPlugProgress::DownloadSocket_Error(int code) {
    const QString reason = QStringLiteral("Socket error code %1.").arg(code);
    Log(kLogFailure, QStringLiteral("update download failed. ") + reason);
    CalledFrom->DownloadFailedMethod(reason);
}

// Listeners hear of the complete download before the unpacking starts; the window stays open and
// changes its mode.
void SparkPlugProgress::DownloadSocket_DownloadComplete() {
    auto check = CalledFrom;
    check->DownloadCompleteMethod();
    ShowWithMode(2, check);
}

// --- Checksum and unpacking -----------------------------------------------------------------

QString SparkPlugProgress::CalculateMD5(const QString& file) {
    return updater::fileMD5(file);
}

void SparkPlugProgress::StartExtract() {
    // Held locally because ExtractFailedMethod closes the window and empties CalledFrom.
    auto check = CalledFrom;
    check->ExtractStartedMethod();
    // Looks at the disk again and not only at the members, since the files may have been removed
    // since the download.
    if (TemporaryDirectory_.isEmpty() || !QFileInfo(TemporaryDirectory_).isDir() || ZipFile_.isEmpty() ||
        !QFileInfo(ZipFile_).isFile()) {
        Log(kLogFailure,
            QStringLiteral("update extraction failed. Could not find the downloaded update in the "
                           "Temporary folder."));
        check->ExtractFailedMethod(
            QStringLiteral("Could not find the downloaded update in the Temporary folder."));
        return;
    }
    // The worker gets copies of its arguments and does not touch this object. Its result comes
    // back through the watcher to extractFinished.
    extract_->setFuture(QtConcurrent::run(&updater::verifyAndExtract, ZipFile_, check->info("Signature"),
                                          extractFolder(), updater::ExtractLimits{}));
}

// Judges the result in order: signature, unpacking, then whether the expected install is there.
// Only a result that passes all three reaches mode 3.
void SparkPlugProgress::extractFinished() {
    const updater::ExtractOutcome o = extract_->result();
    auto check = CalledFrom;
    if (!check) return;
    if (!o.signatureMatches) {
        // The archive stays, unpacked by nobody.
        check->InvalidSignatureMethod(o.md5, check->info("Signature"));
        return;
    }
    // The archive has served its purpose once the signature matched, whether the unpacking
    // succeeded or not.
    QFile::remove(ZipFile_);
    ZipFile_.clear();
    if (!o.extract.ok) {
        // Nothing of a refused or failed unpack stays.
        dropAttempt();
        Log(kLogFailure, QStringLiteral("update extraction failed. ") + o.extract.error);
        check->ExtractFailedMethod(o.extract.error);
        return;
    }
    // A sound archive may still hold something else. With the name "Tool" it must contain
    // Tool.app, and in it a file named like the running program.
    if (!isInstallFolder(extractedBundle(extractFolder(), check->info("Name")))) {
        dropAttempt();
        Log(kLogFailure,
            QStringLiteral("update extraction failed. Could not find the extracted update in the "
                           "Temporary folder."));
        check->ExtractFailedMethod(
            QStringLiteral("Could not find the extracted update in the Temporary folder."));
        return;
    }
    ShowWithMode(3, check);
}

// --- Installation ---------------------------------------------------------------------------

void SparkPlugProgress::failInstall(const QString& logLine, const QString& reason) {
    // Null when the failure came before a place was claimed. Resetting it afterwards keeps the
    // destructor from releasing it a second time.
    if (trashPlace_) updater::releaseTrashPlace(*trashPlace_);
    trashPlace_.reset();
    Log(kLogFailure, logLine);
    CalledFrom->InstallationFailedMethod(reason);
}

void SparkPlugProgress::StartInstall() {
    // The checks come first and the claim last, so a refusal does not leave a claimed place
    // behind. The local reference outlives the window's own, which failInstall causes to be
    // dropped.
    auto check = CalledFrom;
    check->InstallationStartedMethod();
    const QString bundle = updater::runningBundle();
    const QString extracted = extractedBundle(extractFolder(), check->info("Name"));
    // Checked again because any length of time may have passed while the window waited for the
    // click.
    if (!QFileInfo(bundle).isDir() || !isInstallFolder(extracted)) {
        const QString reason =
            QStringLiteral("Could not find the extracted update in the Temporary folder or could "
                           "not find the application's original location.");
        failInstall(QStringLiteral("update installation failed. ") + reason, reason);
        return;
    }
    const QString helper = updater::helperScript(bundle);
    if (!QFileInfo(helper).isFile()) {
        const QString reason = QStringLiteral("The installation's helper script is missing.");
        failInstall(QStringLiteral("update installation failed. ") + reason, reason);
        return;
    }
    // The old version is filed under its name and version: "Tool" at 1.4 becomes "Tool (1.4).app".
    const updater::TrashPlace place = updater::claimTrashPlace(
        check->info("Name") + QStringLiteral(" (") + check->info("CurrentVersion") + QStringLiteral(").app"),
        bundle);
    if (place.item.isEmpty()) {
        const QString reason =
            QStringLiteral("No place in the Trash could be claimed for the installed version.");
        failInstall(QStringLiteral("update installation failed. ") + reason, reason);
        return;
    }
    // Kept as a member so that helperFinished or the destructor can release it.
    trashPlace_ = std::make_unique<updater::TrashPlace>(place);

    helper_ = new QProcess(this);
    helper_->setProcessChannelMode(QProcess::SeparateChannels);
    connect(helper_, &QProcess::finished, this, &SparkPlugProgress::helperFinished);
    // QProcess emits no finished signal when the program could not start, so that case is sent to
    // the same handler. Other errors are left out.
    connect(helper_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) helperFinished();
    });
    // The shell takes the first argument as the script; the installed folder, the place in the
    // Trash and the new folder reach it as its arguments one to three.
    helper_->start(QStringLiteral("/bin/sh"), {helper, bundle, place.item, extracted});
}

// Decides by the script's first output line alone; the exit code is not consulted. Emptying
// helper_ makes a second call return at once.
void SparkPlugProgress::helperFinished() {
    QProcess* process = helper_;
    if (!process) return;
    helper_ = nullptr;
    process->deleteLater();
    // Only the first line counts, without surrounding blanks: "ok" followed by further lines still
    // matches OK, as case is ignored below.
    const QString answer =
        QString::fromUtf8(process->readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    auto check = CalledFrom;
    // Copied out before the member is reset, so the place is settled here and the destructor does
    // not release it again.
    const updater::TrashPlace place = trashPlace_ ? *trashPlace_ : updater::TrashPlace{};
    trashPlace_.reset();
    const auto is = [&](const char* word) {
        return answer.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    if (is("UNAUTHORIZED")) {
        updater::releaseTrashPlace(place);
        check->InstallationCancelledMethod();
    } else if (is("OK")) {
        // The place is released only when nothing exists there; otherwise what lies in it stays.
        if (!QFileInfo::exists(place.item)) updater::releaseTrashPlace(place);
        // The new version is looked for at the running install's path, and the check relaunches it
        // from there.
        check->InstallationCompleteMethod(updater::runningBundle());
    } else if (is("ERROR")) {
        updater::releaseTrashPlace(place);
        Log(kLogFailure, QStringLiteral("update installation failed. Unknown reason."));
        check->InstallationFailedMethod(QStringLiteral("Installation failed for an unknown reason."));
    } else {
        // Nothing the helper is known to say: the old install is taken to be where it was.
        updater::releaseTrashPlace(place);
        // Also reached with an empty answer, for instance when the shell could not be started; the
        // log quotes whatever came.
        Log(kLogFailure,
            QStringLiteral("update installation failed. The helper script answered \"%1\".").arg(answer));
        check->InstallationFailedMethod(QStringLiteral("Installation failed for an unknown reason."));
    }
}
