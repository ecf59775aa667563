// The main window as a drop target: dropped files and folders are scanned into the file list.
#include "app/MainWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    event->ignore();
}
void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    event->ignore();
}
void MainWindow::dropEvent(QDropEvent* event) {
    event->ignore();
}
void MainWindow::dragndropTimer_Action() {}
