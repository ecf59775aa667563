/*
 * Keeps an unowned pointer to the installed main window; a window being destroyed clears it only
 * if it is still that one.
 */
#include "batch/MainWindowLink.h"

namespace batch {

namespace {
MainWindowLink* gCurrent = nullptr;
}

MainWindowLink* MainWindowLink::current() {
    return gCurrent;
}

void MainWindowLink::install(MainWindowLink* window) {
    gCurrent = window;
}

MainWindowLink::~MainWindowLink() {
    if (gCurrent == this) gCurrent = nullptr;
}

} // namespace batch
