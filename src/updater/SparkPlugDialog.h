#pragma once
// The offer of a newer version: the icon, a bold subtitle, the two versions, the release notes
// and up to three buttons. Not modal. One window, created on first use and destroyed when one of
// its buttons closes it; a second offer while it is open fills it anew for the newer check.
// GUI thread only.
//
// The release notes are fetched like the feed (https, certificates checked), at most
// kReleaseNotesLimit bytes of them, and shown as rich text that loads nothing else: no pictures,
// no style sheets, no frames. A page the viewer could not lay out at once (deep nesting, big
// tables) is shown as its plain text (ReleaseNotes.h). A link in them opens in the browser, and
// only when it is http or https.

#include "widgets/DesignedLayout.h"

#include <QDialog>
#include <QPointer>
#include <QTextBrowser>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class SparkPlug;

// The release-notes viewer: rich text from the given HTML only.
class ReleaseNotesView : public QTextBrowser {
    Q_OBJECT
public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int type, const QUrl& name) override;
};

class SparkPlugDialog : public QDialog {
    Q_OBJECT
public:
    static SparkPlugDialog* instance();
    static SparkPlugDialog* existing();

    // Fills the window from the check and shows it; returns at once.
    void ShowFromObject(std::shared_ptr<SparkPlug> calledFrom);

    std::shared_ptr<SparkPlug> CalledFrom;

    QLabel* cvApplicationIcon() const { return cvApplicationIcon_; }
    QLabel* lblSubtitle() const { return lblSubtitle_; }
    QLabel* lblDescription() const { return lblDescription_; }
    QLabel* lblReleasenotes() const { return lblReleasenotes_; }
    ReleaseNotesView* hvReleasenotes() const { return hvReleasenotes_; }
    QPushButton* pbInstallUpdate() const { return pbInstallUpdate_; }
    QPushButton* pbRemindMeLater() const { return pbRemindMeLater_; }
    QPushButton* pbSkipThisVersion() const { return pbSkipThisVersion_; }
    bool initialReleasenotesLoaded() const { return InitialReleasenotesLoaded; }

    // A link of the release notes is about to be followed; true would stop the viewer.
    bool hvReleasenotes_CancelLoad(const QUrl& url);
    void hvReleasenotes_DocumentComplete();

Q_SIGNALS:
    // The release notes of the last offer have been shown (or could not be fetched).
    void releaseNotesDone();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    SparkPlugDialog();

    void pbInstallUpdate_Action();
    void pbRemindMeLater_Action();
    void pbSkipThisVersion_Action();
    void LoadURL(const QString& address);
    void notesReadyRead();
    void notesFinished();
    void prepareClose();
    void closeByButton();

    bool InitialReleasenotesLoaded = false;
    bool closing_ = false;
    QUrl notesAddress_;

    QLabel* cvApplicationIcon_ = nullptr;
    QLabel* lblSubtitle_ = nullptr;
    QLabel* lblDescription_ = nullptr;
    QLabel* lblReleasenotes_ = nullptr;
    ReleaseNotesView* hvReleasenotes_ = nullptr;
    QPushButton* pbInstallUpdate_ = nullptr;
    QPushButton* pbRemindMeLater_ = nullptr;
    QPushButton* pbSkipThisVersion_ = nullptr;
    QNetworkAccessManager* net_ = nullptr;
    QPointer<QNetworkReply> notes_;
    QByteArray notesBody_;
    bool notesCut_ = false;
    DesignedLayout layout_{QSize(586, 369)};
};
