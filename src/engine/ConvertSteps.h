#pragma once
// Pieces of one file's conversion shared by the normal path and the combined PDF path.

#include "engine/ConvertFile.h"
#include "engine/EngineSettings.h"
#include "imaging/Image.h"
#include "platform/Dictionary.h"

#include <QSize>

namespace imaging {
class ImageSource;
}

namespace engine {

// Trims vips' operation cache when a file is done (declare it before the file's images).
struct TrimVipsCache {
    TrimVipsCache() = default;
    TrimVipsCache(const TrimVipsCache&) = delete;
    TrimVipsCache& operator=(const TrimVipsCache&) = delete;
    ~TrimVipsCache();
};

// The smallest decoded size the resize step (resizeMode 1 scale, 3 fit; anything else none)
// needs when it comes first and only shrinks; invalid when the full size is needed. With
// work.scale below 1: the upright size at that scale, whatever the resize.
QSize decodeSizeNeeded(const EngineSettings& s, int resizeMode, const QString& width, const QString& height,
                       const FileWork& work, const platform::DictionaryRef& props);
// What a file stopped by the user comes back as (its output named, nothing written).
FileResult stoppedResult(const QString& output);

// Checks the source, reads the properties of its first image (into *props) and the working
// values, and decodes it upright (turned by its Orientation), reduced on load when the resize that follows
// (to the typed width and height) allows. With work.scale below 1 the picture comes reduced to that scale of
// its upright size in the file (which sourcePixelSize() keeps). With work.mayStream, a picture
// the resize reduces may be left streaming from the file (work.streamingFrom): the resize must
// then come first, and settleStreamed() right after it. False with *reason.
bool readSource(const EngineSettings& s, int resizeMode, const QString& width, const QString& height,
                imaging::ImageSource& src, FileWork& work, platform::DictionaryRef* props,
                imaging::Image* image, QString* reason);

// A picture readSource left streaming from its file (work.streamingFrom) comes into memory once
// the resize has reduced it: the later steps and the writers may read it more than once or in
// another order. False, with work.fatal set, when the file turns out damaged. True at once for
// pixels in memory already.
bool settleStreamed(FileWork& work, imaging::Image* image);
// Kcolorprofile, KColorModel and dpi from the first image's properties, with their fallbacks.
void readWorkingValues(const platform::DictionaryRef& props, FileWork& work);
// Orientation 1 wherever the properties state one: the pixels are upright already.
void markUpright(platform::Dictionary& props);
// The Exif original date exactly as the source stores it; empty when absent.
QString exifDateOriginal(const platform::DictionaryRef& props);
// One watermark, the first that applies: the Exif date text, the picture, the text.
imaging::Image applyWatermark(const EngineSettings& s, FileWork& work, const imaging::Image& image,
                              const QString& exifDate);
// The crop and filter chain; on a failure of the chain the image goes on unfiltered, noted.
imaging::Image runFilterChain(const EngineSettings& s, FileWork& work, const imaging::Image& image, bool lion,
                              bool mavericks);

// Which steps run: all of them (the batch); only those that give the picture its size and
// shape (resize, turn and mirror, crop): the live preview's view of the original; or the resize,
// turn and mirror alone: the picture the watermark is stamped on and the crop cuts, which the
// editors show.
enum class PictureStepsRun { All, ShapeOnly, BeforeCrop };
// The picture steps and the filter chain in the engine's order, on a decoded source (readSource):
// the pixels the batch writes for these settings, before they are written. props are the
// source's first image's properties (the Exif date of the text watermark). work.fatal set
// means the batch would write nothing (a crop that leaves nothing); the picture then goes on
// uncropped. Any thread.
imaging::Image processPicture(const EngineSettings& s, const FileContext& ctx, FileWork& work,
                              const imaging::Image& decoded, const platform::DictionaryRef& props,
                              PictureStepsRun run = PictureStepsRun::All);

} // namespace engine
