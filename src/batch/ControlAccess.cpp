/*
 * Finds a widget by name, casts it to the class its kind calls for, and turns its state into text
 * or a text into its state. readControl and setControl both begin with findControl, and a failed
 * cast drops out of the switch to the same failure result as a missing widget. A text read as
 * Check, Slider, PopupIndex or Text can be handed back to setControl with the same kind. PopupText
 * and Color can only be read.
 */
#include "batch/ControlAccess.h"

#include "platform/Numbers.h"
#include "settings/SettingsWindow.h"
#include "widgets/HUDCheckbox.h"
#include "widgets/HUDPopupMenu.h"
#include "widgets/HUDSlider.h"

#include <QCheckBox>
#include <QColor>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace batch {

namespace {

QString boolText(bool v) {
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

int wholeNumber(const QString& value) {
    return platform::toInt32(platform::Val(value));
}

// Rounds the bounds inward so that the result is a whole number within them: 0.5 to 9.7 becomes 1
// to 9, and 12 then gives 9. std::clamp needs low not above high, so high is raised to low when
// the rounding crosses them.
int clampTo(int v, double lo, double hi) {
    const int low = platform::toInt32(std::ceil(lo));
    const int high = std::max(low, platform::toInt32(std::floor(hi)));
    return std::clamp(v, low, high);
}

} // namespace

QWidget* findControl(QWidget* root, const QString& name) {
    if (!root || name.isEmpty()) return nullptr;
    // The settings window does its own lookup and its answer is final: a null from it is not
    // followed by the search below.
    if (auto* settings = qobject_cast<SettingsWindow*>(root)) return settings->findControl(name);
    // findChild looks only at descendants, so the root's own name has to be tested first.
    if (root->objectName() == name) return root;
    return root->findChild<QWidget*>(name);
}

std::optional<QString> readControl(QWidget* root, const QString& name, ControlKind kind) {
    QWidget* w = findControl(root, name);
    if (!w) return std::nullopt;
    switch (kind) {
    case ControlKind::Check:
        if (auto* c = qobject_cast<HUDCheckbox*>(w)) return boolText(c->Value());
        if (auto* c = qobject_cast<QCheckBox*>(w)) return boolText(c->isChecked());
        break;
    case ControlKind::Slider:
        if (auto* s = qobject_cast<HUDSlider*>(w)) return QString::number(s->value());
        break;
    case ControlKind::PopupIndex:
        if (auto* p = qobject_cast<HUDPopupMenu*>(w)) return QString::number(p->ListIndex());
        break;
    case ControlKind::PopupText:
        if (auto* p = qobject_cast<HUDPopupMenu*>(w)) return p->Text();
        break;
    case ControlKind::Text:
        if (auto* t = qobject_cast<QLineEdit*>(w)) return t->text();
        break;
    case ControlKind::Color: {
        // A widget without this property yields an invalid QVariant, which cannot convert, so the
        // palette is used. A property holding an invalid QColor does convert, which is why
        // validity is tested again before the name is made. HexRgb leaves out the alpha.
        const QVariant fill = w->property("FillColor");
        const QColor c =
            fill.canConvert<QColor>() ? fill.value<QColor>() : w->palette().color(QPalette::Window);
        return (c.isValid() ? c : w->palette().color(QPalette::Window)).name(QColor::HexRgb);
    }
    }
    return std::nullopt;
}

bool setControl(QWidget* root, const QString& name, ControlKind kind, const QString& value) {
    QWidget* w = findControl(root, name);
    if (!w) return false;
    switch (kind) {
    case ControlKind::Check:
        if (auto* c = qobject_cast<HUDCheckbox*>(w)) {
            // Only the exact text "1" checks the box. Any other text, an empty one included,
            // unchecks it and still counts as success.
            c->setValue(value == QLatin1String("1"));
            return true;
        }
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            c->setChecked(value == QLatin1String("1"));
            return true;
        }
        break;
    case ControlKind::Slider:
        if (auto* s = qobject_cast<HUDSlider*>(w)) {
            s->setValue(clampTo(wholeNumber(value), s->Minimum(), s->Maximum()));
            return true;
        }
        break;
    case ControlKind::PopupIndex:
        if (auto* p = qobject_cast<HUDPopupMenu*>(w)) {
            // With 5 rows, "9" selects row 4 and "-3" gives -1. An empty popup has -1 as both
            // bounds, so every number ends there.
            p->setListIndex(clampTo(wholeNumber(value), -1, p->ListCount() - 1));
            return true;
        }
        break;
    case ControlKind::Text:
        if (auto* t = qobject_cast<QLineEdit*>(w)) {
            t->setText(value);
            return true;
        }
        break;
    case ControlKind::PopupText:
    case ControlKind::Color:
        break; // presets carry neither
    }
    return false;
}

} // namespace batch
