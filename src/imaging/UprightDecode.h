#pragma once
// The picture as a viewer shows it: decoded and turned upright by its Exif/TIFF Orientation, so
// that every step and every window works on what the user sees. The engine and the windows
// (thumbnails, preview, editors, histograms) decode through here, and so get the same pixels.
// Never throws; any thread (one ImageSource per thread).

#include "imaging/Image.h"
#include "platform/Dictionary.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace imaging {

class ImageSource;

// The Orientation (1 to 8) the properties of one image state; 1 when absent or out of range.
int orientationOf(const platform::DictionaryRef& props);
// Orientations 5 to 8 show the stored picture turned a quarter: its sides swap.
bool orientationSwapsSides(int orientation);
// The picture's size as a viewer shows it ("PixelWidth" x "PixelHeight", swapped for 5 to 8);
// invalid when the properties hold no size.
QSize uprightPixelSize(const platform::DictionaryRef& props);

// Decodes image index of src and turns it upright. With a valid atLeast (upright sides), an RGB
// or grey JPEG is reduced while it is decoded as far as both upright sides stay at least that
// large (see ImageSource::createReducedImageAtIndex); sourcePixelSize() of the result is then
// the upright size in the file. nullopt with *error when the image cannot be decoded.
// streamed: as for ImageSource::createReducedImageAtIndex, for a picture stored upright (a turn
// reads its pixels in another order).
std::optional<Image> decodeUpright(const ImageSource& src, int index, QSize atLeast = {},
                                   QString* error = nullptr, bool* streamed = nullptr);

// One call for the windows: opens the file, reads its first image's properties and decodes that
// image upright (reduced on load as above when atLeast is valid).
struct UprightPicture {
    Image image;                        // upright pixels with the colour space they are in
    platform::DictionaryRef properties; // as the file states them (Orientation included)
    int orientation = 1;                // the Orientation that was applied
    QSize size;                         // the upright size in the file, before any reduction
};
std::optional<UprightPicture> loadUpright(const QString& path, QSize atLeast = {}, QString* error = nullptr);

// The picture for the screen: converted from its own profile into sRGB (untagged pixels are
// taken as sRGB), 8 bits, as a QImage (RGB32, or ARGB32 premultiplied with alpha). Null with
// *error on failure. Any thread.
QImage screenImage(const Image& image, QString* error = nullptr);

} // namespace imaging
