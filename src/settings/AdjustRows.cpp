/*
 * Thin wrappers that fix the font, alignment or caption of a label or button, so a page row needs
 * little more than a name and a place, plus a by-name slider reset for use once the window holds
 * its controls.
 */
#include "settings/AdjustRows.h"

#include "settings/SettingsWindow.h"
#include "widgets/HUDButton.h"
#include "widgets/HUDSlider.h"

#include <QLabel>

namespace settings {

SpecBuilder<QLabel> heading(ControlTable& t, const QString& name, const Place& place, const QString& text) {
    return label(t, name, place, text, LabelFont::SystemBold);
}

SpecBuilder<QLabel> valueLabel(ControlTable& t, const QString& name, const Place& place,
                               const QString& text) {
    return label(t, name, place, text, LabelFont::Small, Qt::AlignRight);
}

SpecBuilder<HUDButton> resetButton(ControlTable& t, const QString& name, const Place& place) {
    return button(t, name, place, QStringLiteral("C"));
}

void resetSliders(const SettingsWindow& window, std::initializer_list<std::pair<const char*, int>> values) {
    // Names become QString as Latin-1, so they must be plain literals equal to the names given in
    // addControls.
    for (const auto& [name, value] : values)
        window.control<HUDSlider>(QString::fromLatin1(name))->setValue(value);
}

} // namespace settings
