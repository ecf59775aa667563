/*
 * Offers a newer version in one window and passes the user's answer to the check that raised it.
 * ShowFromObject fills the labels and captions, starts the notes fetch through LoadURL and shows
 * the window; the notes arrive later through notesReadyRead and notesFinished. The button methods
 * hold the check in a local shared_ptr while they close the window and call its outcome method. A
 * close passes through prepareClose, which marks the window as closing, frees gDialog for a new
 * window and silences a fetch still running.
 */
#include "updater/SparkPlugDialog.h"

#include "core/AppHooks.h"
#include "updater/ReleaseNotes.h"
#include "updater/SparkPlug.h"
#include "updater/SparkPlugProgress.h"
#include "updater/UpdaterEnvironment.h"
#include "updater/UpdaterNetwork.h"
#include "updater/UpdaterTexts.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>

namespace {

// The window belongs to itself through WA_DeleteOnClose. The QPointer turns null when it is
// destroyed, and prepareClose empties it earlier, while the deletion is still pending.
QPointer<SparkPlugDialog> gDialog;

// Sizes are in pixels because the labels sit in rectangles designed in pixels.
QFont labelFont(int pixels, bool bold) {
    QFont f = QGuiApplication::font();
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

// The viewer asks here for resources its HTML names; an invalid QVariant means there is none.
QVariant ReleaseNotesView::loadResource(int, const QUrl&) {
    // Pictures, style sheets and the like would be read from disk or the network: none is.
    return {};
}

// Makes a window when none is open or the last one has begun to close, so a closing window is
// never filled again.
SparkPlugDialog* SparkPlugDialog::instance() {
    if (!gDialog) gDialog = new SparkPlugDialog;
    return gDialog;
}

// Null when no window is open; unlike instance(), it creates nothing.
SparkPlugDialog* SparkPlugDialog::existing() {
    return gDialog;
}

// Builds the widgets at their designed places but fills in nothing about a check; ShowFromObject
// must follow before the window is of use.
SparkPlugDialog::SparkPlugDialog() {
    setObjectName(QStringLiteral("SparkPlugDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(SparkPlugDialogText::kTitle());
    // Minimise and zoom, no close button: the buttons are the ways out.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setModal(false);
    setSizeGripEnabled(false);
    resize(586, 369);
    // The minimum equals the size given to layout_, so the window cannot become smaller than its
    // design.
    setMinimumSize(586, 369);
    setMaximumSize(32000, 32000);

    using L = DesignedLayout;
    cvApplicationIcon_ = new QLabel(this);
    cvApplicationIcon_->setObjectName(QStringLiteral("cvApplicationIcon"));
    cvApplicationIcon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout_.place(cvApplicationIcon_, QRect(21, 20, 64, 64), L::LockLeft | L::LockTop);

    lblSubtitle_ = new QLabel(this);
    lblSubtitle_->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle_->setFont(labelFont(13, true));
    // The name comes from the check's data; as plain text, markup in it is shown and not
    // interpreted.
    lblSubtitle_->setTextFormat(Qt::PlainText);
    layout_.place(lblSubtitle_, QRect(108, 14, 457, 20), L::LockLeft | L::LockTop | L::LockRight);

    lblDescription_ = new QLabel(this);
    lblDescription_->setObjectName(QStringLiteral("lblDescription"));
    lblDescription_->setFont(labelFont(11, false));
    lblDescription_->setTextFormat(Qt::PlainText);
    lblDescription_->setWordWrap(true);
    lblDescription_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout_.place(lblDescription_, QRect(108, 40, 457, 29), L::LockLeft | L::LockTop | L::LockRight);

    lblReleasenotes_ = new QLabel(SparkPlugDialogText::kReleaseNotes(), this);
    lblReleasenotes_->setObjectName(QStringLiteral("lblReleasenotes"));
    lblReleasenotes_->setFont(labelFont(11, true));
    layout_.place(lblReleasenotes_, QRect(108, 80, 457, 17), L::LockLeft | L::LockTop | L::LockRight);

    hvReleasenotes_ = new ReleaseNotesView(this);
    hvReleasenotes_->setObjectName(QStringLiteral("hvReleasenotes"));
    hvReleasenotes_->setFrameShape(QFrame::NoFrame);
    // With both settings off the viewer never navigates by itself; a click only emits
    // anchorClicked, handled below.
    hvReleasenotes_->setOpenLinks(false);
    hvReleasenotes_->setOpenExternalLinks(false);
    connect(hvReleasenotes_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        // A bare fragment such as "#fixes" stays inside the notes and scrolls to its anchor.
        if (url.scheme().isEmpty() && url.path().isEmpty() && url.hasFragment()) {
            hvReleasenotes_->scrollToAnchor(url.fragment());
            return;
        }
        // Relative links are resolved against the notes' own address: "v2.html" in notes at
        // /app/notes.html becomes /app/v2.html. The result is ignored, since the viewer does not
        // navigate anyway.
        hvReleasenotes_CancelLoad(notesAddress_.resolved(url));
    });
    layout_.place(hvReleasenotes_, QRect(109, 102, 456, 210), L::LockAll);

    // A separator is a frameless widget one pixel thick, filled with the palette's Mid colour. The
    // four enclose the viewer exactly: it spans x 109 to 565 and y 102 to 312, and the lines lie
    // just outside.
    const auto line = [this](const char* name, QRect r, int locks) {
        auto* f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::NoFrame);
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Mid));
        f->setPalette(p);
        layout_.place(f, r, locks);
    };
    line("sepLeft", QRect(108, 102, 1, 210), L::LockLeft | L::LockTop | L::LockBottom);
    line("sepBottom", QRect(108, 312, 458, 1), L::LockLeft | L::LockRight | L::LockBottom);
    line("sepRight", QRect(565, 102, 1, 210), L::LockTop | L::LockRight | L::LockBottom);
    line("sepTop", QRect(108, 101, 458, 1), L::LockLeft | L::LockTop | L::LockRight);

    pbInstallUpdate_ = new QPushButton(this);
    pbInstallUpdate_->setObjectName(QStringLiteral("pbInstallUpdate"));
    // Enter presses this button. The other two switch autoDefault off, so that gaining focus does
    // not make them the default.
    pbInstallUpdate_->setDefault(true);
    connect(pbInstallUpdate_, &QPushButton::clicked, this, &SparkPlugDialog::pbInstallUpdate_Action);
    layout_.place(pbInstallUpdate_, QRect(439, 329, 127, 20), L::LockRight | L::LockBottom);

    pbRemindMeLater_ = new QPushButton(SparkPlugDialogText::kRemindMeLaterCaption(), this);
    pbRemindMeLater_->setObjectName(QStringLiteral("pbRemindMeLater"));
    pbRemindMeLater_->setAutoDefault(false);
    connect(pbRemindMeLater_, &QPushButton::clicked, this, &SparkPlugDialog::pbRemindMeLater_Action);
    layout_.place(pbRemindMeLater_, QRect(281, 329, 146, 20), L::LockRight | L::LockBottom);

    pbSkipThisVersion_ = new QPushButton(SparkPlugDialogText::kSkipThisVersionCaption(), this);
    pbSkipThisVersion_->setObjectName(QStringLiteral("pbSkipThisVersion"));
    pbSkipThisVersion_->setAutoDefault(false);
    connect(pbSkipThisVersion_, &QPushButton::clicked, this, &SparkPlugDialog::pbSkipThisVersion_Action);
    layout_.place(pbSkipThisVersion_, QRect(108, 329, 146, 20), L::LockLeft | L::LockBottom);

    net_ = new QNetworkAccessManager(this);
    // Places the children now; a hidden window gets its resize event only when it is shown.
    layout_.apply(size());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void SparkPlugDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layout_.apply(size());
}

// Needs a non-null check. A second call on an open window replaces the check and all texts, and
// LoadURL drops the earlier fetch.
void SparkPlugDialog::ShowFromObject(std::shared_ptr<SparkPlug> calledFrom) {
    CalledFrom = std::move(calledFrom);
    cvApplicationIcon_->setPixmap(QPixmap::fromImage(CalledFrom->ApplicationIcon));
    const QString name = CalledFrom->info("Name");
    lblSubtitle_->setText(SparkPlugDialogText::kSubtitlePart1() + QLatin1Char(' ') + name + QLatin1Char(' ') +
                          SparkPlugDialogText::kSubtitlePart2());
    lblDescription_->setText(name + QLatin1Char(' ') + CalledFrom->info("NewestVersion") + QLatin1Char(' ') +
                             SparkPlugDialogText::kDescriptionPart1() + QLatin1Char(' ') +
                             CalledFrom->info("CurrentVersion") + QStringLiteral(". ") +
                             SparkPlugDialogText::kDescriptionPart2());
    // May emit releaseNotesDone before it returns, when the address is refused; the window is not
    // shown yet at that moment.
    LoadURL(CalledFrom->info("ReleasenotesURL"));
    pbSkipThisVersion_->setVisible(CalledFrom->AllowVersionSkip);
    // The captions set here and below are also the state: the button methods compare them to
    // decide what a click does.
    pbRemindMeLater_->setText(CalledFrom->RequireUpdateInstall
                                  ? SparkPlugDialogText::kQuitCaption()
                                  : SparkPlugDialogText::kRemindMeLaterCaption());
    pbInstallUpdate_->setText(CalledFrom->AllowUpdateInstall
                                  ? SparkPlugDialogText::kInstallUpdateCaption()
                                  : SparkPlugDialogText::kMoreInformationCaption());
    show();
    raise();
    activateWindow();
}

// Starts a fresh fetch of the notes, or ends at once with an empty viewer when the address may not
// be fetched.
void SparkPlugDialog::LoadURL(const QString& address) {
    if (notes_) {
        // Disconnected first, because abort() emits finished at once and notesFinished would take
        // the old reply for the new one's end.
        notes_->disconnect(this);
        notes_->abort();
        notes_->deleteLater();
    }
    hvReleasenotes_->clear();
    notesAddress_ = QUrl(address);
    if (!updater::isFetchAllowed(notesAddress_)) {
        Q_EMIT releaseNotesDone();
        return;
    }
    notesBody_.clear();
    notesCut_ = false;
    notes_ = updater::get(net_, notesAddress_);
    connect(notes_, &QNetworkReply::readyRead, this, &SparkPlugDialog::notesReadyRead);
    connect(notes_, &QNetworkReply::finished, this, &SparkPlugDialog::notesFinished);
}

// Reads at most one byte beyond the limit, which tells an oversized body from one that fits
// exactly. Were the limit 1000 with 900 bytes held, up to 101 would be read, and a total of 1001
// would cut the fetch.
void SparkPlugDialog::notesReadyRead() {
    if (!notes_ || notesCut_) return;
    notesBody_ += notes_->read(updater::kReleaseNotesLimit + 1 - notesBody_.size());
    if (notesBody_.size() > updater::kReleaseNotesLimit) {
        // The rest is not fetched: what came is shown.
        notesCut_ = true;
        // Runs notesFinished before it returns, so notesCut_ has to be set already: it stops a
        // second read there and selects how the answer is judged.
        notes_->abort();
    }
}

void SparkPlugDialog::notesFinished() {
    QNetworkReply* reply = notes_;
    if (!reply) return;
    // Collects what is still buffered; it must come before notes_ is emptied, since notesReadyRead
    // does nothing without it.
    notesReadyRead();
    notes_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An error page, or notes cut by the network, are not the release notes: the viewer stays
    // empty then. Notes cut here at their limit were a final 2xx answer until then.
    if (notesCut_ ? updater::isWholeAnswer(status, QNetworkReply::NoError) : updater::isWholeAnswer(reply)) {
        const updater::ReleaseNotes notes = updater::boundedReleaseNotes(notesBody_);
        if (notes.rich)
            hvReleasenotes_->setHtml(notes.text);
        else
            hvReleasenotes_->setPlainText(notes.text);
        hvReleasenotes_DocumentComplete();
    }
    // The signal follows on success and failure alike, so a listener is not left waiting.
    notesBody_.clear();
    Q_EMIT releaseNotesDone();
}

// Until this has run once, clicked links open nothing.
void SparkPlugDialog::hvReleasenotes_DocumentComplete() {
    InitialReleasenotesLoaded = true;
}

bool SparkPlugDialog::hvReleasenotes_CancelLoad(const QUrl& url) {
    if (InitialReleasenotesLoaded && updater::isOpenAllowed(url.toString()))
        AppHooks::ShowURL(url.toString());
    return true;
}

// Runs twice when a button closes the window, from closeByButton and again from closeEvent, so it
// must stay repeatable.
void SparkPlugDialog::prepareClose() {
    closing_ = true;
    if (gDialog == this) gDialog = nullptr;
    if (notes_) {
        notes_->disconnect(this);
        notes_->abort();
    }
}

// closing_ makes closeEvent accept without reporting a second answer. Deletion waits for the event
// loop, so the calling button method can still finish.
void SparkPlugDialog::closeByButton() {
    prepareClose();
    close();
}

// The caption and the check are copied before the close. The caption alone decides between
// installing and opening the web page.
void SparkPlugDialog::pbInstallUpdate_Action() {
    auto check = CalledFrom;
    if (!check) return;
    const QString caption = pbInstallUpdate_->text();
    const bool install =
        caption.compare(SparkPlugDialogText::kInstallUpdateCaption(), Qt::CaseInsensitive) == 0;
    // Another check's progress window is never taken over: this offer waits.
    if (install && SparkPlugProgress::servesAnother(check.get())) {
        SparkPlugProgress::existing()->raise();
        return;
    }
    closeByButton();
    if (install) {
        // Starts the download inside the call, so DownloadStarted, and even an immediate failure,
        // is signalled before InstallUpdateButtonClicked.
        SparkPlugProgress::instance()->ShowWithMode(1, check);
        check->InstallUpdateButtonClickedMethod();
    } else if (caption.compare(SparkPlugDialogText::kMoreInformationCaption(), Qt::CaseInsensitive) == 0) {
        const QString page = check->info("WebpageURL");
        // A page that may not be opened is passed over silently; the check still hears of the
        // click.
        if (updater::isOpenAllowed(page)) AppHooks::ShowURL(page);
        check->MoreInformationButtonClickedMethod();
    }
}

// The caption tells the two roles apart: a reminder, or quitting when the update is required.
void SparkPlugDialog::pbRemindMeLater_Action() {
    auto check = CalledFrom;
    if (!check) return;
    const QString caption = pbRemindMeLater_->text();
    closeByButton();
    if (caption.compare(SparkPlugDialogText::kRemindMeLaterCaption(), Qt::CaseInsensitive) == 0)
        check->RemindMeLaterButtonClickedMethod();
    else
        check->QuitButtonClickedMethod();
}

// Reports first and closes afterwards, so slots of the signal still find this window open.
void SparkPlugDialog::pbSkipThisVersion_Action() {
    auto check = CalledFrom;
    if (!check) return;
    check->SkipVersionButtonClickedMethod();
    closeByButton();
}

// QDialog sends Escape here, and the empty override keeps the window open.
void SparkPlugDialog::reject() {
    // Escape presses nothing.
}

void SparkPlugDialog::closeEvent(QCloseEvent* event) {
    if (closing_ || !CalledFrom) {
        prepareClose();
        event->accept();
        return;
    }
    // Closed from the window manager: the choice that keeps nothing and starts nothing.
    auto check = CalledFrom;
    // Comes before the report, so a slot that asks for instance() gets a new window and not this
    // closing one.
    prepareClose();
    event->accept();
    check->RemindMeLaterButtonClickedMethod();
}
