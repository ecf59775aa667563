#pragma once
// The small window of an update at work: checking (0), downloading (1), extracting (2), ready to
// install (3) and installing (4). It owns the download, the checksum and the unpacking (off the
// GUI thread) and runs the replacement helper (as a process with an argument list). GUI thread.
//
// One window, created on first use and destroyed when closed. It serves one check at a time: a
// window that serves a check is never taken over by another (ShowWithMode refuses it), and a
// check only ever closes its own window. Every stage ends in one of the check's outcome methods
// (which close the window on failure), or, in stage 3, waits for the user.
//
// Each download gets its own private folder inside the Temporary folder, holding the archive
// under a fixed name and the unpacked update in a folder of its own, so nothing of an earlier
// attempt ever counts. A download that failed or was cancelled and an unpack that was refused or
// failed are removed with that folder at once; only an archive whose checksum differs stays.

#include <QDialog>
#include <QFile>
#include <QFutureWatcher>
#include <QPointer>

#include <memory>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QProcess;
class QProgressBar;
class QPushButton;
class SparkPlug;

namespace updater {
struct ExtractOutcome;
struct TrashPlace;
} // namespace updater

class SparkPlugProgress : public QDialog {
    Q_OBJECT
public:
    static SparkPlugProgress* instance();
    static SparkPlugProgress* existing();
    // Closes the window when it serves check; leaves another check's window alone.
    static void closeFor(const SparkPlug* check);
    // True when the window is open for a check other than check.
    static bool servesAnother(const SparkPlug* check);

    // Enters the stage for calledFrom and shows the window. False (nothing changed, the window
    // brought to the front) when the window serves another check.
    bool ShowWithMode(int mode, std::shared_ptr<SparkPlug> calledFrom);

    int DisplayMode() const { return DisplayMode_; }
    const SparkPlug* calledFrom() const { return CalledFrom.get(); }
    // The attempt's private folder and the archive in it (empty once unpacked or before a download).
    QString TemporaryDirectory() const { return TemporaryDirectory_; }
    QString ZipFile() const { return ZipFile_; }
    // The folder the archive unpacks into.
    QString extractFolder() const;

    QLabel* cvApplicationIcon() const { return cvApplicationIcon_; }
    QLabel* lblSubtitle() const { return lblSubtitle_; }
    QProgressBar* pbProgress() const { return pbProgress_; }
    QPushButton* pbCancel() const { return pbCancel_; }
    QLabel* lblStatus() const { return lblStatus_; }

    // The MD5 of the whole file as 32 lower-case hexadecimal digits; that of no bytes when the
    // file is missing or unreadable. Any thread.
    static QString CalculateMD5(const QString& file);
    // "1.5 MB of 10.0 MB".
    static QString progressText(qint64 received, qint64 total);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

public:
    ~SparkPlugProgress() override;

private:
    SparkPlugProgress();

    void pbCancel_Action();
    void DownloadSocket_Error(int code);
    void DownloadSocket_ReceiveProgress(qint64 received, qint64 total);
    void DownloadSocket_DownloadComplete();
    void downloadReadyRead();
    void downloadFinished();
    void StartDownload();
    void StartExtract();
    void extractFinished();
    void StartInstall();
    void helperFinished();
    void failInstall(const QString& logLine, const QString& reason);
    void closeWindow();
    void dropDownload();
    // Removes the attempt's folder with everything in it.
    void dropAttempt();

    std::shared_ptr<SparkPlug> CalledFrom;
    int DisplayMode_ = -1;
    QString TemporaryDirectory_;
    QString ZipFile_;
    bool closed_ = false;

    QLabel* cvApplicationIcon_ = nullptr;
    QLabel* lblSubtitle_ = nullptr;
    QProgressBar* pbProgress_ = nullptr;
    QPushButton* pbCancel_ = nullptr;
    QLabel* lblStatus_ = nullptr;

    QNetworkAccessManager* DownloadSocket_ = nullptr;
    QPointer<QNetworkReply> download_;
    QFile zip_;
    bool writeFailed_ = false;
    QFutureWatcher<updater::ExtractOutcome>* extract_ = nullptr;
    QPointer<QProcess> helper_;
    std::unique_ptr<updater::TrashPlace> trashPlace_;
};
