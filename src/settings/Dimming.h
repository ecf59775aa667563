#pragma once
// A settings control that does not apply is disabled and drawn at 80 % (70 % on the watermark page);
// one that applies is enabled at full opacity. Backgrounds behind fields take the opacity only.
// Null controls are ignored. GUI thread only.

class QWidget;

namespace settings {

// Enabled, opacity 1.0.
void activate(QWidget* control);
// Disabled, then opacity alpha.
void dim(QWidget* control, double alpha = 0.8);
// activate(control) when on, else dim(control, 0.8).
void setActive(QWidget* control, bool on);
// Opacity only.
void setAlpha(QWidget* control, double alpha);

} // namespace settings
