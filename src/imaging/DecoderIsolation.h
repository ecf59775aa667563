#pragma once
// Image formats outside the mainstream ones (JPEG, PNG, TIFF, GIF and WebP, whose decoders are the
// most used and most fuzzed) are decoded in a helper process: a file on which a decoder crashes,
// corrupts memory, runs away with memory or never returns then fails alone with "the image could
// not be decoded", and the program goes on. So does the search for the loader of every file that
// is none of the five by its first bytes (vips asks each loader whether the file is its own, and
// some never answer). The helper is restarted when it dies; its pixels come back through shared
// memory. ImageSource does this by itself; these calls only tune it. Thread-safe.

#include <QString>

namespace imaging {

struct DecoderLimits {
    // Looking for a file's loader, and reading its header; reading its pixels: pixelsMs plus
    // pixelsMsPerMegapixel for each million pixels, so a large picture gets longer than a small one.
    int headerMs = 20000;
    int pixelsMs = 30000;
    int pixelsMsPerMegapixel = 250;
    // The address space of one helper; 0: half the machine's memory, at least 2 GiB. (Builds with
    // the address sanitizer set none: it reserves terabytes of address space.)
    qint64 memoryBytes = 0;
    // Helpers at once (one decode each); 0: one per processor, at most 16.
    int processes = 0;
};

DecoderLimits decoderLimits();
// Helpers already running finish their work and are replaced.
void setDecoderLimits(const DecoderLimits& limits);

// The helper program. Empty (the default): "vantrell-decoder" beside the running program, else
// the one this build made. Tests point it at a helper with faults of their own.
void setDecoderHelper(const QString& path);
QString decoderHelper();

// Ends every idle helper now (they end by themselves when the program ends).
void stopDecoderHelpers();

} // namespace imaging
