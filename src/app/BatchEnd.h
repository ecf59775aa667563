#pragma once
// The end of a batch, once the output sheet has gone: the user's attention when the program is
// in the background, the first output shown in the file manager ("Open in Finder"), the converted
// entries taken out of the list when their sources went to the Trash, and the report of every
// file that failed or was converted with a note, with the reason. A batch never ends silently
// when something went wrong.
//
// GUI thread only. The attention request and the active-state query are hooks, so tests can watch
// them; the report is a modeless window (one at a time), so nothing blocks.

#include "engine/encoderEngine.h"

#include <QDialog>

#include <functional>

class MainWindow;
class QLabel;
class QTableWidget;
class QTimer;

namespace BatchEnd {

struct Hooks {
    // Whether the program is the active one (default: the application state).
    std::function<bool()> applicationActive;
    // Asks for the user's attention once, of the informational kind (default:
    // QApplication::alert, which marks the window until the user turns to it).
    std::function<void(QWidget* window)> requestAttention;
};
Hooks& hooks();
void resetHooks();

// Ends the batch whose engine has just set processDone (null: none), in this order: the output
// sheet goes, whatever state it is in, with the last progress; the progress timer stops; then
// the end steps and the report. Nothing of the end shows while the modal sheet is up.
void finish(MainWindow* window, QTimer* progressTimer, const encoderEngine* engine);

} // namespace BatchEnd

// The report of a batch's failures and notes: one row per file, its path and what happened.
class BatchReport : public QDialog {
    Q_OBJECT
public:
    // Shows the report for these outcomes over parent (replacing one still open); nothing when
    // there is nothing to report. taken: how many files the batch took up. Returns the window.
    static BatchReport* showFor(QWidget* parent, const QVector<encoderEngine::Outcome>& problems, int taken);
    static BatchReport* current();

    // The heading, such as "2 of 12 files could not be converted. They stay in the list,
    // unmarked."
    static QString headingText(const QVector<encoderEngine::Outcome>& problems, int taken);
    // The second column of a row: "Not converted: reason" or "Converted; reason".
    static QString rowText(const encoderEngine::Outcome& outcome);

    QLabel* heading() const { return heading_; }
    QTableWidget* rows() const { return rows_; }

private:
    explicit BatchReport(QWidget* parent);
    QLabel* heading_;
    QTableWidget* rows_;
};
