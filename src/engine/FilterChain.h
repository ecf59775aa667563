#pragma once
// The engine's crop and filter chain: the crop of resize mode "Crop", then the fixed chain of
// colour, sharpening, noise and effect filters taken from the settings snapshot.
// Runs on the engine thread (or any thread: it touches nothing shared). Writes only
// work.dpi (a crop in inch, mm or cm with a new DPI chosen), work.problems and work.fatal.
// A working picture reduced by work.scale gets the crop rectangle reduced alike.
// Never throws and never returns an empty image: a crop with nothing left on the image is
// skipped, and a filter that cannot be built is left out, each with a line in work.problems.
// With no crop and every filter setting neutral it returns `in` itself.

#include "engine/EngineSettings.h"
#include "imaging/ci/CIImage.h"

namespace engine {

imaging::CIImage DoFilter(const EngineSettings& s, FileWork& work, const imaging::CIImage& in, bool IsOSLion,
                          bool IsOSMavericks);
// The chain's crop alone (the first thing DoFilter does).
imaging::CIImage DoCrop(const EngineSettings& s, FileWork& work, const imaging::CIImage& in);
// True when a filter whose result depends on the picture's pixel size would run: those that
// look at a pixel's neighbours (sharpening, noise reduction, blur, edges, line overlay,
// highlight and shadow, comic) and the posterize, whose level steps a reduction made before it
// would move. Only the picture at the engine's own size then shows them as written.
bool filtersNeedFullSize(const EngineSettings& s, bool IsOSLion, bool IsOSMavericks);

// True when any filter of the chain would run (the crop aside).
bool filtersRun(const EngineSettings& s, bool IsOSLion, bool IsOSMavericks);

// The crop rectangle in whole pixels, measured from the image's top-left corner, as the
// settings ask for it before it is fitted to the image. Exposed for the tests and the preview.
struct CropRequest {
    bool applies = false; // resize mode Crop and a known unit
    long long left = 0, top = 0, width = 0, height = 0;
};
CropRequest cropRequest(const EngineSettings& s, FileWork& work, int imageWidth, int imageHeight);

} // namespace engine
