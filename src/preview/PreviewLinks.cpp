/*
 * Stores callbacks in the shared settings hooks that look the preview window up on each call, so
 * no pointer to it is kept here.
 */
#include "preview/PreviewLinks.h"

#include "preview/PreviewWindow.h"
#include "settings/SettingsHooks.h"
#include "widgets/WindowFrame.h"

namespace preview {

void installLinks() {
    settings::Hooks& h = settings::hooks();
    // Asking never creates the window.
    h.previewVisible = [] {
        const PreviewWindow* w = PreviewWindow::existing();
        return w && w->isVisible();
    };
    h.openPreview = [] { PreviewWindow::instance()->open(); };
    h.previewFrame = [] {
        const PreviewWindow* w = PreviewWindow::existing();
        return w && w->isVisible() ? windowframe::expectedFrame(*w) : QRect();
    };
    h.updatePreview = [] {
        // A hidden window is updated too; with no window the call does nothing.
        if (PreviewWindow* w = PreviewWindow::existing()) w->Update();
    };
}

} // namespace preview
