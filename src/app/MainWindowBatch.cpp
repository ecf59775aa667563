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
    // The engine's end is read once a tick, and that one reading decides: an end that comes
    // later in this tick is the next tick's, so the sheet cannot miss an end the rest has seen.
    const std::shared_ptr<encoderEngine> engine = GlobalProperties::encoder;
    if (engine && !engine->processDone) {
        ShellLinks::outputSheetProgressTick(false);
        return;
    }
    BatchEnd::finish(this, timerProgressUpdate_, engine.get());
}
