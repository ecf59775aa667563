#pragma once
// The conversion of one source into its own output file. A function of the settings snapshot,
// the file's inputs and the app-wide values read for it (FileContext): it holds no state shared
// with other files, so files may be converted side by side. Never throws.

#include "engine/EngineSettings.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

// Values read live for each file, taken once when the file starts.
struct FileContext {
    QString outputFolder;
    bool histrogramIniDone = false;
    LevelsRanges levels;
    QDateTime dateValue; // the original-date picker
    bool IsOSLion = true;
    bool IsOSMavericks = true;

    bool operator==(const FileContext&) const = default;
};

class StopToken;

struct FileResult {
    bool ok = false;
    // Stopped by the user before its output was written: nothing was written under its name,
    // and the file is neither converted nor failed.
    bool cancelled = false;
    QString output;       // the output file named for this source (may be set on failure too)
    QString reason;       // why it failed
    QStringList problems; // steps left out for this file
};

// The date text of the Exif standard: "YYYY:MM:DD HH:MM:SS".
QString exifDateText(const QDateTime& value);

// Normal path: read, picture steps, filter chain, colour space, write with metadata.
// onOutputNamed runs once the output name is known, before the work (progress display).
FileResult convertToFile(const EngineSettings& s, const FileContext& ctx, const QString& source,
                         const QString& outputExtension, const QString& typeIdentifier,
                         const std::function<void(const QString&)>& onOutputNamed = {});
// The same into an output already named (and claimed) by the batch: the part a worker runs.
// A stop (may be null) ends the work between its steps and kills the picture in work; the
// output is then not committed, whatever its state.
FileResult convertToNamedFile(const EngineSettings& s, const FileContext& ctx, const QString& source,
                              const QString& output, const QString& outputExtension,
                              const QString& typeIdentifier, StopToken* stop = nullptr);

} // namespace engine
