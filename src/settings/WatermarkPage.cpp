#include "settings/WatermarkPage.h"

#include "settings/ControlKinds.h"

namespace settings {

namespace {
Place watermark(int left, int top, int width, int height) {
    return onPage("PagePanel2", 2, left, top, width, height);
}
} // namespace

void WatermarkPage::addControls(ControlTable& t) {
    // The backgrounds of the position, text and file fields.
    background(t, "HUDBackground13", watermark(322, 431, 52, 19));
    background(t, "HUDBackground12", watermark(187, 431, 51, 19));
    background(t, "HUDBackground3", watermark(187, 235, 191, 21));
    background(t, "HUDBackground4", watermark(187, 138, 191, 20));
}

} // namespace settings
