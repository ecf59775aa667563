#pragma once
// Reading and setting the settings controls by their names. A window holds its controls as
// children whose objectName is the control's name; these functions find them and read or set
// them by kind, so every caller (batch start, presets) is a table of names, and a control added
// to the window later is reached without code of its own. GUI thread only.
//
// Kinds and their value texts: a check box "1"/"0" (HUDCheckbox or QCheckBox); a slider its whole
// value (HUDSlider); a popup its row index (HUDPopupMenu ListIndex) or its shown text; a text
// field its text (QLineEdit, HUDTextField included); a colour swatch "#rrggbb", read from its
// "FillColor" property, else from its palette's window colour.

#include <QString>

#include <optional>

class QWidget;

namespace batch {

enum class ControlKind { Check, Slider, PopupIndex, PopupText, Text, Color };

// The named control under root, or null when root is null or holds none of that name.
QWidget* findControl(QWidget* root, const QString& name);

// Empty when there is no such control or it is not of that kind.
std::optional<QString> readControl(QWidget* root, const QString& name, ControlKind kind);

// Sets the control from a value text as a user would, so its own handlers run: a check box
// raises its action, a popup its change, a slider reports a changed value, a text field a changed
// text. Numbers are read with Val and clamped to the control's range (a popup to -1, "no row",
// up to its last row; a slider to its minimum and maximum), so no value from a file can put a
// control outside what it can show. False when there is no such control or it is another kind.
bool setControl(QWidget* root, const QString& name, ControlKind kind, const QString& value);

} // namespace batch
