#pragma once
// User preset files: 36 settings of the settings window under their control names, one file
// "Preset_" + name + ".vpr" per preset in the folder "Vantrell" of the user's data folder, in
// the settings text layout with an empty second line. Text and parsing are pure; GUI thread for
// the rest.

#include "batch/ControlAccess.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace batch {

struct PresetKey {
    const char* name; // the control's name, also the key in the file
    ControlKind kind; // Check, Slider, PopupIndex or Text
};

// The 36 settings in file order (resize mode and unit before the size and crop fields, so their
// handlers' default texts are replaced by the stored ones).
const QList<PresetKey>& presetKeys();

// One value text per key, in presetKeys() order.
QByteArray presetText(const QList<QString>& values);

// The value of each key found in a preset text, in presetKeys() order: a check box "1" when
// "<key>" + name + " 1" occurs and "0" otherwise; any other kind its text after "<key>" + name +
// " " up to the next "<", unescaped, or empty when the key is missing.
QList<std::optional<QString>> parsePreset(const QString& text);
// Whether the text holds at least one of the keys.
bool isPresetText(const QString& text);

// "Preset_" + name + ".vpr" with every ":" and then every "/" removed.
QString presetFileName(const QString& name);
// The preset menu's texts for these preset files, in their order: each preset's own name, its file
// name without "Preset_" and ".vpr" (in any letter case); a file whose name would read like
// another entry is listed under its whole file name, so every text names one file.
QStringList presetMenuNames(const QStringList& fileNames);
// Longest file name the presets folder takes, in bytes (the file system's name limit).
int presetFileNameLimit();
// Whether the preset's file name would pass that limit, and what the user is told then.
bool presetNameTooLong(const QString& name);
QString presetNameTooLongMessage();

// The presets folder ("Vantrell" in the data folder); createIfMissing makes it. Empty when it
// cannot be had.
QString presetsFolder(bool createIfMissing);

} // namespace batch
