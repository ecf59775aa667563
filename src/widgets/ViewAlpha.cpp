/*
 * Keeps the opacity in an effect attached to the widget, so there is no separate record to
 * maintain. The object name tells this helper's effect from others, and both functions look it up
 * through ownEffect.
 */
#include "widgets/ViewAlpha.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

#include <algorithm>

namespace widgets {

namespace {
const char* const kEffectName = "vantrellViewAlpha";

QGraphicsOpacityEffect* ownEffect(const QWidget* widget) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect && effect->objectName() == QLatin1String(kEffectName) ? effect : nullptr;
}
} // namespace

void setViewAlpha(QWidget* widget, double alpha) {
    if (!widget) return;
    alpha = std::clamp(alpha, 0.0, 1.0);
    QGraphicsOpacityEffect* effect = ownEffect(widget);
    if (alpha >= 1.0) {
        if (effect) widget->setGraphicsEffect(nullptr); // deletes it
        return;
    }
    if (!effect) {
        // Installing an effect deletes the one already there.
        if (widget->graphicsEffect()) return; // someone else's effect stays
        effect = new QGraphicsOpacityEffect(widget);
        effect->setObjectName(QLatin1String(kEffectName));
        widget->setGraphicsEffect(effect);
    }
    // Later calls reuse the effect: 0.8 followed by 0.7 only changes its opacity.
    effect->setOpacity(alpha);
}

double viewAlpha(const QWidget* widget) {
    if (!widget) return 1.0;
    const QGraphicsOpacityEffect* effect = ownEffect(widget);
    return effect ? effect->opacity() : 1.0;
}

} // namespace widgets
