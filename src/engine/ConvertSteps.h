#pragma once
// Pieces of one file's conversion shared by the normal path and the combined PDF path.

#include "engine/EngineSettings.h"
#include "imaging/Image.h"
#include "platform/Dictionary.h"

namespace engine {

// Kcolorprofile, KColorModel and dpi from the first image's properties, with their fallbacks.
void readWorkingValues(const platform::DictionaryRef& props, FileWork& work);
// The Exif original date exactly as the source stores it; empty when absent.
QString exifDateOriginal(const platform::DictionaryRef& props);
// One watermark, the first that applies: the Exif date text, the picture, the text.
imaging::Image applyWatermark(const EngineSettings& s, FileWork& work, const imaging::Image& image,
                              const QString& exifDate);
// The crop and filter chain; on a failure of the chain the image goes on unfiltered, noted.
imaging::Image runFilterChain(const EngineSettings& s, FileWork& work, const imaging::Image& image, bool lion,
                              bool mavericks);

} // namespace engine
