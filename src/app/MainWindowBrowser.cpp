// The main window's image browser: built over the window's file list and hosted in its page 1.
#include "app/MainWindow.h"

#include "app/MyIKImageBrowserViewMBS.h"
#include "settings/SettingsHooks.h"

void MainWindow::MyCocoaControl_GetView() {
    auto* browser = new MyIKImageBrowserViewMBS(files_, MyCocoaControl_);
    setImagebrowser(browser);
    // The settings window takes its picture from the browser's selection.
    settings::hooks().hasSelection = [] {
        MainWindow* w = MainWindow::existing();
        return w && !w->selectionIndexes().isEmpty();
    };
    settings::hooks().firstSelectedImagePath = [] {
        MainWindow* w = MainWindow::existing();
        const QVector<FileList::Entry> selected = w ? w->selectedEntries() : QVector<FileList::Entry>();
        return selected.isEmpty() ? QString() : selected.first().path;
    };
}
