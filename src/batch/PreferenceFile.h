#pragma once
// The preference file "com.korvane.vantrell.plist" in the user's preferences folder: the main
// window's frame and the four switches of the preferences window, in the settings text layout
// (19 lines). Text and parsing are pure; the file functions touch the disk only. GUI thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace batch {

struct Preferences {
    int Height = 0, Width = 0, Top = 0, Left = 0;
    bool PrefSoundWhenFinished = false;
    bool PrefOpenInFinder = false;
    bool PrefMovetotrash = false;
    bool PrefKeepOriginalData = false;
};

// What a read preference file asks for. A window value is present only when its key was found;
// it then holds the value to set, the fallback (445, 898, 50, 1) already applied. The switches
// are always set, off when not found.
struct LoadedPreferences {
    std::optional<int> Height, Width, Top, Left;
    bool PrefSoundWhenFinished = false;
    bool PrefOpenInFinder = false;
    bool PrefMovetotrash = false;
    bool PrefKeepOriginalData = false;
};

QString preferenceFileName();
// The file in the preferences folder; empty when that folder cannot be had.
QString preferenceFilePath();

QByteArray preferenceText(const Preferences& p);
// Keys are searched in the writer's order, each found one cutting the text after it, so a key
// standing before an earlier-found one is not seen (the switches only after the last window key).
LoadedPreferences parsePreferences(const QString& text);

// Writes through a temporary file renamed into place (in place of a name that led to no regular
// file). False when it could not be written.
bool writePreferenceFile(const Preferences& p);
// Empty when the file does not exist or cannot be read, or is no regular file of at most
// platform::kSettingsFileLimit bytes.
std::optional<LoadedPreferences> readPreferenceFile();

} // namespace batch
