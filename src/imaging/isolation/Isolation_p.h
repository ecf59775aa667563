#pragma once
// Internal: the one hook between vips loading and the decoder helper (see DecoderIsolation.h),
// and the helper's own side.

#include "imaging/ExtraReaders_p.h"
#include "imaging/VipsLoad_p.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace imaging::detail {

// The reason every contained decoder fault gives.
inline const QString kNotDecoded = QStringLiteral("the image could not be decoded");

// Whether a file that vips reads with this loader is decoded in the helper (never inside the
// helper itself).
bool decodesInHelper(const QString& loader);

// openWithLoader, done by a helper. Sequential opens come back with their pixels in memory; others
// with the header now and the pixels fetched from a helper when first read. Read pixels through a
// sequential open: a failure to fetch them later is a vips error, but vips 8.14 can drop the
// failure of a one-tile image written to memory (copy_memory), which then comes out black.
std::optional<vips::VImage> openInHelper(const QString& loader, const QString& path, int page, QString* error,
                                         const LoadOptions& options);

// vips' own search for the file's loader (findLoader's part for every format not decoded in the
// program), done by a helper: the nickname, empty when no loader takes the file, or when the helper
// names one of the loaders that decode in the program (only the program's own sniff names those).
// Empty with *error set when the helper could not finish; a search that ran out of time then fails
// at once for that file until it changes (or the limits or the helper do), so the scan, thumbnail,
// popup and batch looking at it in turn wait once. Inside the helper: findLoaderHere.
QString findLoaderInHelper(const QString& path, QString* error);
// vips' search in this process, over every loader's test.
QString findLoaderHere(const QString& path);

// Our own readers (ExtraReaders_p.h) run in the helper as well: their two entries ask these when
// extraReadersInHelper().
bool extraReadersInHelper();
std::optional<ExtraHeader> extraHeaderInHelper(ExtraReader reader, const QString& path, int index,
                                               QString* error, bool* fallBack);
std::optional<vips::VImage> extraDecodeInHelper(ExtraReader reader, const QString& path, int index,
                                                QSize atLeast, QString* error);

// The helper's side. Inside the helper every loader decodes in the process.
void markInsideHelper();
struct HelperHooks {
    // Runs before each file is opened, for its header or its pixels: tests make decoders that
    // crash, hang or run away here.
    std::function<void(const QByteArray& path, bool pixels)> beforeOpen;
};
// The helper program's main: "--serve FD [--memory BYTES]". Returns the exit status.
int decoderHelperMain(int argc, char** argv, const HelperHooks& hooks = {});

} // namespace imaging::detail
