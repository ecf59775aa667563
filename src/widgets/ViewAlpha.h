#pragma once
// View alpha: draws a widget and all its children at an opacity, the way the settings window dims a
// control that does not apply (0.8, or 0.7 on the watermark page). Independent of the enabled state.
//
// Carried by a QGraphicsOpacityEffect that this helper owns on the widget; alpha 1.0 removes it, so
// undimmed controls paint directly. A widget carrying another graphics effect keeps it and is
// not dimmed. GUI thread only.

class QWidget;

namespace widgets {

// alpha is clamped to 0..1. A null widget is ignored.
void setViewAlpha(QWidget* widget, double alpha);
// 1.0 when the widget is not dimmed.
double viewAlpha(const QWidget* widget);

} // namespace widgets
