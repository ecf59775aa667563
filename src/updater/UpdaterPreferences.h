#pragma once
// The updater's own preference file: "<name>_SparkPlug" in the Preferences folder, UTF-8, one
// line per key, "<key>value</key>". GUI thread (the file is small and read whole).
//
// Failure: reading a missing or unreadable file, or one that is no regular file of at most
// platform::kSettingsFileLimit bytes, gives no entries; a failed write leaves the earlier file as
// it was (the new text replaces it only once written whole, and replaces a name that led to no
// regular file). Neither reports anything.

#include <QMap>
#include <QString>

namespace updater {

using Preferences = QMap<QString, QString>;

// The file's lines to entries: the key is the text after the line's first "<" up to the next
// "<" and before its first ">"; the value the text after the first ">" up to the next ">" and
// before its first "</". Empty lines are skipped; a later line replaces an earlier key.
Preferences parsePreferences(const QString& text);
// Entries to the file's text, one line each.
QString formatPreferences(const Preferences& entries);

// The file for the program named appName: "<appName>_SparkPlug" in the Preferences folder.
QString preferencesFile(const QString& appName);
Preferences loadPreferences(const QString& appName);
void savePreferences(const QString& appName, const Preferences& entries);

} // namespace updater
