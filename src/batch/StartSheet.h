#pragma once
// The output sheet: a window-modal dialog over the main window. Its left half takes where the
// batch writes (output folder, same-folder and overwrite switches, optional sub-folder, the texts
// before and after each name); its Convert button slides the panel left to the progress half and
// starts the batch. One instance, created hidden on first use and never closed, so what the user
// typed stays until the program quits. GUI thread only.
//
// The sheet is a state machine, so no press can start a second batch beside a running one:
//   hidden -> ready (openForBatch) -> starting (Convert: slide, wait) -> converting (batch started)
//   converting -> stopping (Stop, Convert as cancel, or cancelByMainWindow)
//   any state -> hidden (progressTick with the batch ended); ready -> hidden (Cancel)
// Presses that do not belong to the state are ignored: Convert while starting or stopping,
// Escape and the close button outside ready.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

class StartSheet : public QDialog {
    Q_OBJECT
public:
    enum class State { Hidden, Ready, Starting, Converting, Stopping };

    // The one instance, created hidden on first use.
    static StartSheet* instance();

    State state() const { return state_; }

    // The path text shown for a folder: its path followed by "/".
    static QString pathText(const QString& folder);
    // Whether files can really be created in folder: one is made and removed again (permission
    // bits say yes to root everywhere).
    static bool folderWritable(const QString& folder);
    // Milliseconds between Convert and the batch start: a little more than 80 ticks of 1/60 s,
    // longer than the one-second slide.
    static constexpr int kStartWaitMs = 81 * 1000 / 60;

    // What the main window does with the sheet.
    // Shows it over parent for a batch of count files: panel back at its start, "Convert",
    // empty progress labels, the bar at 0 of count. Only from hidden; false otherwise.
    bool openForBatch(QWidget* parent, int count);
    // The main window's Convert command cancelled the batch: "Convert", default again, Cancel
    // visible; the sheet stays until the engine is done.
    void cancelByMainWindow();
    // One tick of the main window's progress timer. batchEnded is the tick's one reading of the
    // engine's end, the same that stops the timer and shows the report: when set, "Convert",
    // Cancel visible and the sheet hidden, whatever its state; then the bar and the labels take
    // the engine's progress.
    void progressTick(bool batchEnded);
    // Shows the output folder (the main window's start-up sets it).
    void setDestinationPath(const QString& folder);

    // Controls, in creation order.
    QWidget* Canvas1 = nullptr;
    QStackedWidget* PagePanel1 = nullptr;
    QLineEdit* encodePrefix = nullptr; // labelled "Suffix:"
    QLabel* Label2 = nullptr;
    QLineEdit* encodeSuffix = nullptr; // labelled "Prefix:"
    QLabel* Label1 = nullptr;
    QLineEdit* DestinationPath = nullptr;
    QPushButton* PushButton3 = nullptr;
    QCheckBox* EncodetoSameFolder = nullptr;
    QCheckBox* EncodeOverwriteFiles = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* ProgressLabrl = nullptr;
    QLabel* ProgressLabrl1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QLineEdit* DestinationFolderName = nullptr;
    QLabel* Label4 = nullptr;

    void PagePanel1_Open();
    void PushButton3_Action();
    void EncodetoSameFolder_Action();
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton4_Action();

    // The optional folder's default for a short date: "Image_" + the date, "/" turned into "_".
    static QString defaultFolderName(const QString& shortDate);

Q_SIGNALS:
    // The sheet went from the screen (its Cancel, or the end of a batch).
    void sheetHidden();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    StartSheet();
    void finishStart();
    void backToReady();
    void hideSheet();

    State state_ = State::Hidden;
};
