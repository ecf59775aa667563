#pragma once
// The seams of batch control: where it finds the windows it works with, and the modal choosers
// and menus it shows. The program fills the first group at start-up; tests replace any hook, so
// no test needs the whole program and none blocks on a modal window. GUI thread only.

#include <QString>
#include <QStringList>

#include <functional>

class FileList;
class QDialog;
class QTimer;
class QWidget;

namespace batch {

struct BatchHooks {
    // The window whose controls hold the conversion settings (null: none yet; the batch start
    // then uses the window's defaults and presets change nothing).
    std::function<QWidget*()> settingsWindow;
    // The main window's file list, which the engine walks.
    std::function<FileList*()> fileList;
    // The main window's progress timer, which the batch start switches on (null: none).
    std::function<QTimer*()> progressTimer;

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
