#pragma once
// Sets a snapshot field by its name from text: switches "0"/"1", popups and sliders as
// whole numbers, texts as given, the colour as "#rrggbb" or a colour name.

#include "engine/EngineSettings.h"

#include <QStringList>

namespace engine {
QStringList settingsFieldNames();
// False with a message for an unknown name or a value of the wrong kind.
bool setSettingsField(EngineSettings& s, const QString& name, const QString& value, QString* error);
// The field's value as setSettingsField takes it back ("0"/"1", a number, the text, "#rrggbb");
// empty for an unknown name.
QString settingsFieldText(const EngineSettings& s, const QString& name);
} // namespace engine
