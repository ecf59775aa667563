/*
 * Opens the file and colour choosers, or calls the replacement in the shared hooks when one is
 * set. The hooks are returned by reference, so an assignment through dialogHooks() affects all
 * later calls.
 */
#include "settings/PageDialogs.h"

#include "settings/SettingsWindow.h"

#include <QColorDialog>
#include <QFileDialog>

namespace settings {

DialogHooks& dialogHooks() {
    static DialogHooks h;
    return h;
}

void resetDialogHooks() {
    dialogHooks() = DialogHooks{};
}

QString chooseFile(const QString& title, const QString& startFolder, const QString& filter) {
    if (dialogHooks().chooseFile) return dialogHooks().chooseFile(title, startFolder, filter);
    return QFileDialog::getOpenFileName(SettingsWindow::existing(), title, startFolder, filter);
}

QColor chooseColor(const QColor& start, const QString& prompt) {
    if (dialogHooks().chooseColor) return dialogHooks().chooseColor(start, prompt);
    const QColor picked = QColorDialog::getColor(start, SettingsWindow::existing(), prompt);
    // A cancelled colour dialog returns an invalid colour.
    return picked.isValid() ? picked : start;
}

} // namespace settings
