#pragma once
// Where the batch start takes each of the engine's 81 settings fields: the window, the control's
// name and how it is read. 75 come from the settings window (its own list of engine sources),
// five from the output sheet and one from the preferences window.

#include "batch/ControlAccess.h"

#include <QList>

namespace batch {

enum class SettingsSource { SettingsWindow, StartSheet, PrefWindow };

struct SnapshotField {
    const char* field; // the engine field
    SettingsSource from;
    const char* control; // the control's name in that window
    ControlKind kind;
    // The quality slider is stored as a fraction: its value / 100.
    bool percentToFraction = false;
};

const QList<SnapshotField>& snapshotFields();

} // namespace batch
