#include "editors/EditorLinks.h"

#include "editors/CropWindow.h"
#include "editors/WatermarkWindow.h"
#include "settings/SettingsHooks.h"

namespace editors {

void installLinks() {
    settings::Hooks& h = settings::hooks();
    h.openCropEditor = [] { CropWindow::instance()->InitialiseCropping(); };
    // Asking makes the (hidden) editor when there is none, as its accessor does.
    h.watermarkEditorVisible = [] { return WatermarkWindow::instance()->isVisible(); };
    h.openWatermarkEditor = [] {
        WatermarkWindow* w = WatermarkWindow::instance();
        w->show();
        w->initialiaseWatermarkPos();
    };
    h.replaceWatermark = [] { WatermarkWindow::instance()->initialiaseWatermarkPos(); };
}

} // namespace editors
