// The batch timers of the main window: the start (or cancel) after Convert, and the progress.
#include "app/MainWindow.h"

#include "app/BatchEnd.h"
#include "app/ShellLinks.h"
#include "core/FileList.h"
#include "core/GlobalProperties.h"
#include "engine/encoderEngine.h"

#include <QTimer>

void MainWindow::startBatchTimer_Action() {
    startBatchTimer_->stop();
    if (GlobalProperties::isConverting) {
        // The engine stops before its next file; the progress timer then ends the batch.
        GlobalProperties::cancelProcess = true;
        GlobalProperties::isConverting = false;
        ShellLinks::cancelBatchFromToolbar();
        return;
    }
    int toConvert = 0;
    for (const FileList::Entry& e : files_->entries())
        if (!FileList::isReady(e.subtitle)) ++toConvert;
    if (toConvert == 0) return;
    if (QWidget* settings = ShellLinks::settingsWindow()) settings->close();
    ShellLinks::openOutputSheet(toConvert);
}

void MainWindow::timerProgressUpdate_Action() {
    // The sheet takes the engine's progress on every tick, the last one included.
    const bool sheetEnded = ShellLinks::outputSheetProgressTick();
    const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
    if (!sheetEnded && !(engine && engine->processDone)) return;
    timerProgressUpdate_->stop();
    GlobalProperties::isConverting = false;
    if (engine) BatchEnd::finish(this, *engine);
}
