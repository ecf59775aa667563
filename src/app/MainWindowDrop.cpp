// The main window as a drop target: dropped files and folders are scanned into the file list.
#include "app/MainWindow.h"

#include "app/DropScan.h"
#include "app/ShellLinks.h"
#include "batch/GlobalFunctions.h"
#include "batch/StartSheet.h"
#include "core/GlobalProperties.h"
#include "core/Translations.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTimer>

#include <utility>

namespace {

// Drops are refused while a batch runs, while the output sheet shows and while the last drop is
// still being scanned: a second scan would mix its files into the first one's.
bool dropsRefused(MainWindow* w) {
    return GlobalProperties::isConverting || ShellLinks::outputSheetShown() || w->dropScan()->isRunning();
}

// From the opening of the output sheet to the end of its batch the list stays as the batch found
// it: files a scan brings meanwhile wait (Convert may be pressed while a dropped folder is still
// being scanned).
bool filesWaitForTheBatch() {
    return GlobalProperties::isConverting || ShellLinks::outputSheetShown();
}

void addScanned(const QStringList& collected) {
    if (QWidget* settings = ShellLinks::settingsWindow()) settings->close();
    GlobalProperties::bestanden = collected;
    GlobalFunctions::processDroppedImages();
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
            if (filesWaitForTheBatch()) {
                heldDrop_ = collected;
                // The label says what is still to come until the batch has ended.
                filecountLabel_->setText(Translations::_AddingFiles() + QLatin1Char(' ') +
                                         QString::number(collected.size()));
                return;
            }
            addScanned(collected);
        });
        // The sheet goes at the end of its batch (or on its Cancel): after the batch's own end
        // steps have run, held files join the list.
        connect(StartSheet::instance(), &StartSheet::sheetHidden, this, &MainWindow::addHeldDrop,
                Qt::QueuedConnection);
    }
    return dropScan_;
}

void MainWindow::addHeldDrop() {
    if (heldDrop_.isEmpty() || filesWaitForTheBatch()) return;
    addScanned(std::exchange(heldDrop_, QStringList()));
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
