/*
 * Pairs Qt's enabled flag with a drawn opacity, so that a control's look and its response to input
 * change together.
 */
#include "settings/Dimming.h"

#include "widgets/ViewAlpha.h"

#include <QWidget>

namespace settings {

void activate(QWidget* control) {
    if (!control) return;
    control->setEnabled(true);
    widgets::setViewAlpha(control, 1.0);
}

void dim(QWidget* control, double alpha) {
    if (!control) return;
    control->setEnabled(false);
    widgets::setViewAlpha(control, alpha);
}

// Uses dim's default of 0.8; a caller that wants 0.7 calls dim itself.
void setActive(QWidget* control, bool on) {
    if (on)
        activate(control);
    else
        dim(control);
}

void setAlpha(QWidget* control, double alpha) {
    widgets::setViewAlpha(control, alpha);
}

} // namespace settings
