#pragma once
// The seams of batch control: where it finds the windows it works with, and the modal choosers
// and menus it shows. The defaults reach the program's own windows; tests replace any hook, so
// no test needs the whole program and none blocks on a modal window. GUI thread only.

#include <QString>
#include <QStringList>

#include <functional>

class FileList;
class encoderEngine;
class QDialog;
class QTimer;
class QWidget;

namespace batch {

struct BatchHooks {
    // The window whose controls hold the conversion settings: the settings window (null: none;
    // the batch start then uses the window's defaults and presets change nothing).
    std::function<QWidget*()> settingsWindow;
    // The file list the engine walks: the main window's (null without one).
    std::function<FileList*()> fileList;
    // The progress timer the batch start switches on: the main window's (null: none).
    std::function<QTimer*()> progressTimer;
    // Runs on the batch's new engine, its settings copied, just before it starts (null: none).
    // Tests set the engine's own hooks here.
    std::function<void(encoderEngine& engine)> engineMade;

    // A folder chooser: title, accept-button text, starting folder; the chosen folder or empty.
    std::function<QString(QWidget* parent, const QString& title, const QString& accept, const QString& start)>
        chooseFolder;
    // A multi-file Open dialog: starting folder and name filters; the chosen files (none when
    // cancelled).
    std::function<QStringList(QWidget* parent, const QString& start, const QStringList& filters)> chooseFiles;
    // A popup menu of items at the mouse; the chosen item or empty when dismissed.
    std::function<QString(const QStringList& items)> choosePopupItem;
    // Shows a dialog modally and returns its result code.
    std::function<int(QDialog* dialog)> execDialog;
};

// The hooks in use; replace them in tests. Restore with defaultBatchHooks().
BatchHooks& batchHooks();
BatchHooks defaultBatchHooks();

} // namespace batch
