/*
 * Supplies the default hooks batch control uses to find its windows and show its choosers. The
 * window hooks look their target up at each call, so they follow the main window as it comes and
 * goes; engineMade is left empty.
 */
#include "batch/BatchHooks.h"

#include "batch/MainWindowLink.h"
#include "settings/SettingsWindow.h"

#include <QCursor>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>

namespace batch {

BatchHooks defaultBatchHooks() {
    BatchHooks h;
    h.settingsWindow = []() -> QWidget* { return SettingsWindow::instance(); };
    h.fileList = []() -> FileList* {
        MainWindowLink* main = MainWindowLink::current();
        return main ? main->files() : nullptr;
    };
    h.progressTimer = []() -> QTimer* {
        MainWindowLink* main = MainWindowLink::current();
        return main ? main->timerProgressUpdate() : nullptr;
    };
    h.chooseFolder = [](QWidget* parent, const QString& title, const QString& accept, const QString& start) {
        QFileDialog dialog(parent, title, start);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, accept);
        dialog.setWindowModality(Qt::WindowModal);
        // Cancelling and an empty selection both give an empty string, so the caller has one case
        // to test.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        return dialog.selectedFiles().first();
    };
    h.chooseFiles = [](QWidget* parent, const QString& start, const QStringList& filters) {
        QFileDialog dialog(parent, QString(), start);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setNameFilters(filters);
        if (dialog.exec() != QDialog::Accepted) return QStringList();
        return dialog.selectedFiles();
    };
    h.choosePopupItem = [](const QStringList& items) {
        QMenu menu;
        // "&" would mark a keyboard accelerator: names show as they stand.
        for (const QString& item : items)
            menu.addAction(QString(item).replace('&', "&&"))->setData(item);
        // The choice is read from the action's data, not its text: "A & B" is shown through "A &&
        // B" but returned as "A & B". A dismissed menu gives null.
        QAction* chosen = menu.exec(QCursor::pos());
        return chosen ? chosen->data().toString() : QString();
    };
    h.execDialog = [](QDialog* dialog) { return dialog->exec(); };
    return h;
}

BatchHooks& batchHooks() {
    // Built on first use and returned by reference, so a replaced hook stays in force for later
    // callers.
    static BatchHooks hooks = defaultBatchHooks();
    return hooks;
}

} // namespace batch
