#pragma once
// The kinds of control the settings window's pages are made of, with the designer values every
// control of a kind shares in this window. Each helper adds one spec to the table and returns its
// builder, so a page can add handlers (`bind`) or further values.

#include "settings/ControlTable.h"

#include <QFont>
#include <QStringList>

class HUDBackground;
class HUDButton;
class HUDCheckbox;
class HUDLine;
class HUDPopupMenu;
class HUDSlider;
class HUDTextField;
class QLabel;

namespace settings {

// "System", "System" bold and "smallsystem" of the host's labels.
enum class LabelFont { System, SystemBold, Small };
QFont labelFont(LabelFont font);

// A white label; its text is set before the designer values. align: Qt::AlignLeft, AlignHCenter or
// AlignRight (vertically centred).
SpecBuilder<QLabel> label(ControlTable& t, const QString& name, const Place& place, const QString& text,
                          LabelFont font, Qt::Alignment align = Qt::AlignLeft);
// A check box; the caption precedes the designer values, which set value.
SpecBuilder<HUDCheckbox> checkbox(ControlTable& t, const QString& name, const Place& place,
                                  const QString& caption, bool value);
// A popup menu at row 0; its rows precede the designer values.
SpecBuilder<HUDPopupMenu> popup(ControlTable& t, const QString& name, const Place& place,
                                const QStringList& rows);
// A slider from 0; its Maximum precedes the designer value, which would be clamped to 0 otherwise.
SpecBuilder<HUDSlider> slider(ControlTable& t, const QString& name, const Place& place, int maximum,
                              int value, bool centerMarker);
// A centred dark text field; mask "" takes any text.
SpecBuilder<HUDTextField> field(ControlTable& t, const QString& name, const Place& place, const QString& text,
                                const QString& mask);
SpecBuilder<HUDButton> button(ControlTable& t, const QString& name, const Place& place,
                              const QString& caption);
SpecBuilder<HUDLine> line(ControlTable& t, const QString& name, const Place& place);
SpecBuilder<HUDBackground> background(ControlTable& t, const QString& name, const Place& place);

} // namespace settings
