// The main window as a drop target: dropped files and folders are scanned into the file list.
#include "app/MainWindow.h"

#include "app/DropScan.h"
#include "app/ShellLinks.h"
#include "batch/GlobalFunctions.h"
#include "core/GlobalProperties.h"
#include "core/Translations.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>

namespace {

// Drops are refused while a batch runs, while the output sheet shows and while the last drop is
// still being scanned: a second scan would mix its files into the first one's.
bool dropsRefused(MainWindow* w) {
    return GlobalProperties::isConverting || ShellLinks::outputSheetShown() || w->dropScan()->isRunning();
}

} // namespace

void MainWindow::dropshield_Open() {
    // The whole window takes drops; the browser inside it passes them on.
    setAcceptDrops(true);
}

DropScan* MainWindow::dropScan() {
    if (!dropScan_) {
        dropScan_ = new DropScan(this);
        connect(dropScan_, &DropScan::finished, this, [this](const QStringList& collected, bool cancelled) {
            dragndropTimer_->stop();
            if (cancelled) return; // the window is going away
            if (collected.isEmpty()) {
                // The label may read "Adding Files 0" by now; it shows the count again.
                ShellLinks::updateCountCanvas();
                return;
            }
            if (QWidget* settings = ShellLinks::settingsWindow()) settings->close();
            GlobalProperties::bestanden = collected;
            GlobalFunctions::processDroppedImages();
        });
    }
    return dropScan_;
}

bool MainWindow::dropshield_DropObject(const QMimeData* data) {
    if (dropsRefused(this)) return false;
    const QVector<DroppedItem> items = droppedItems(data);
    if (!dropAcceptable(items)) return false;
    GlobalProperties::bestanden.clear();
    raise();
    activateWindow();
    dragndropTimer_->setSingleShot(false);
    dragndropTimer_->start();
    dropScan()->start(items);
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!dropsRefused(this) && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!dropsRefused(this) && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (dropshield_DropObject(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragndropTimer_Action() {
    filecountLabel_->setText(Translations::_AddingFiles() + QLatin1Char(' ') +
                             QString::number(dropScan()->collectedCount()));
}
