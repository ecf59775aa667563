#pragma once
// The row kinds the adjustment pages are made of: a bold heading, a right-aligned value label in
// the small font, a "C" reset button, and the bindings of a control's event to a page's handler.
// GUI thread only.

#include "settings/ControlKinds.h"

#include <QObject>
#include <QString>

#include <initializer_list>
#include <type_traits>
#include <utility>

class SettingsWindow;

namespace settings {

// "System" bold, left-aligned.
SpecBuilder<QLabel> heading(ControlTable& t, const QString& name, const Place& place, const QString& text);
// "smallsystem", right-aligned.
SpecBuilder<QLabel> valueLabel(ControlTable& t, const QString& name, const Place& place, const QString& text);
// A 28 x 24 button captioned "C".
SpecBuilder<HUDButton> resetButton(ControlTable& t, const QString& name, const Place& place);

// Assigns each slider its value, in the order given. A slider whose whole value changes reports
// it through its own valueChanged handler; nothing else is refreshed here.
void resetSliders(const SettingsWindow& window, std::initializer_list<std::pair<const char*, int>> values);

// Bindings of a control's event to a page's handler (the event's arguments are not passed on),
// for use in a spec's bind: a slider's valueChanged, a check box's or button's Action, a popup's
// Change.
template <class Page> auto onValueChanged(Page* page, void (Page::*handler)()) {
    return [page, handler](auto& c) {
        QObject::connect(&c, &std::remove_reference_t<decltype(c)>::valueChanged, page, handler);
    };
}
template <class Page> auto onAction(Page* page, void (Page::*handler)()) {
    return [page, handler](auto& c) {
        QObject::connect(&c, &std::remove_reference_t<decltype(c)>::Action, page, handler);
    };
}
template <class Page> auto onChange(Page* page, void (Page::*handler)()) {
    return [page, handler](auto& c) {
        QObject::connect(&c, &std::remove_reference_t<decltype(c)>::Change, page, handler);
    };
}

} // namespace settings
