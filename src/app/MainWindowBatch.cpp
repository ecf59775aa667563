// The batch timers of the main window: the start (or cancel) after Convert, and the progress.
#include "app/MainWindow.h"

#include "app/FileList.h"
#include "app/ShellLinks.h"
#include "batch/GlobalProperties.h"

#include <QTimer>

void MainWindow::startBatchTimer_Action() {
    startBatchTimer_->stop();
}

void MainWindow::timerProgressUpdate_Action() {}
