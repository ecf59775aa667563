#pragma once
// Which settings-window control each field of the engine's snapshot (engine::EngineSettings) is
// copied from at batch start, and what is read of it: a popup's row index or shown text, a check
// box's value, a slider's whole value (the quality slider divided by 100), a text field's text, or
// a colour swatch's FillColor (read as the Qt property "FillColor"). Fields that come from the output
// sheet or the preferences are not listed (outsideFields()).
// GUI thread only (settingText reads widgets).

#include "engine/EngineSettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <span>

class QObject;
class SettingsWindow;

namespace settings {

enum class Read { ListIndex, PopupText, Value, SliderValue, SliderPercent, Text, FillColor };

struct EngineSource {
    const char* field;   // engine::EngineSettings member
    const char* control; // SettingsWindow control name
    Read read;
};

// The 75 fields copied from the settings window, in the engine's declaration order.
std::span<const EngineSource> engineSources();
// The snapshot fields taken from elsewhere (output sheet, preferences).
QStringList outsideFields();

// The control's value as engine::setSettingsField takes it: "0"/"1", a whole number, a decimal,
// the text, or "#rrggbb". Throws std::logic_error (naming the control) when the control is missing
// or of another class than its Read needs.
QString settingText(const SettingsWindow& window, const EngineSource& source);

// The engine's settings as the window holds them now, copied field by field as the batch start
// copies them; fields the window lacks a control for (and those of the output sheet and the
// preferences) keep EngineSettings::windowDefaults().
engine::EngineSettings engineSettings(const SettingsWindow& window);

// Calls `changed` after every change that a control of engineSources() reports (a popup's Change,
// a check box's Action, a slider's valueChanged, a text field's textChanged), until `context`
// goes. The colour swatch reports none: its handler asks for what follows it itself. What every
// window that shows the batch's picture follows the settings by.
void followEngineSources(const SettingsWindow& window, QObject* context,
                         const std::function<void()>& changed);

} // namespace settings
