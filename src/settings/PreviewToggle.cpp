/*
 * Holds the program's one preview switch and signals only real changes of it.
 */
#include "settings/PreviewToggle.h"

namespace settings {

PreviewToggle& PreviewToggle::instance() {
    static PreviewToggle toggle;
    return toggle;
}

void PreviewToggle::setTogglePreview(bool on) {
    if (on == on_) return;
    on_ = on;
    Q_EMIT changed(on);
}

} // namespace settings
