#pragma once
// Reads one image file: its type identifier (from the content, not the name), image count, the
// file's own properties, per-image properties and the first image's pixels. Only the formats
// decoded in this process are told by their first bytes here; every other file's loader is looked
// for by the decoder helper, so a file that no loader search finishes on fails after its limit.
// Never throws: a file that cannot be read gives isValid() == false and a readable error().
// One ImageSource belongs to one thread; separate instances may be used on separate threads.

#include "imaging/Image.h"
#include "imaging/ImageMetadata.h"
#include "platform/Dictionary.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

namespace imaging {

class ImageSource {
public:
    explicit ImageSource(const QString& path);
    ~ImageSource();
    ImageSource(ImageSource&&) noexcept;
    ImageSource& operator=(ImageSource&&) noexcept;

    bool isValid() const;
    QString error() const;
    QString path() const;

    // "public.jpeg", "public.png", ... (see PropertyKeys.h); empty when not an image.
    QString typeIdentifier() const;
    int count() const;

    // The file's own properties (a fresh dictionary each call). Never null for a valid source.
    platform::DictionaryRef properties() const;
    // The properties of image index (a fresh, independent dictionary each call); null when
    // the index does not exist. Keys as in PropertyKeys.h.
    platform::DictionaryRef propertiesAtIndex(int index) const;
    // The metadata of image index as the file stores it (Exif with its maker note, IPTC, XMP,
    // Photoshop's records), for a writer to copy; the groups of propertiesAtIndex() were read
    // from it. Empty for images after the first and for files without metadata.
    ImageMetadata metadataAtIndex(int index) const;
    // Decodes image index: 16 bits per band where the file holds 16 (grey, RGB, CMYK), else 8;
    // tagged with the file's embedded profile (an empty ColorSpace when none). std::nullopt with
    // *error set when it cannot be decoded.
    std::optional<Image> createImageAtIndex(int index, QString* error = nullptr) const;
    // As createImageAtIndex, but the first image of an RGB or grey JPEG is reduced while it is
    // decoded (by 2, 4 or 8: the decoder's own block average, far cheaper than decoding it all)
    // as far as both sides stay at least minWidth x minHeight. Anything else comes at full size.
    // The file's own size stays known to sourcePixelSize().
    // With streamed given, the first image of a JPEG, PNG or TIFF that vips decodes in this
    // process may come with its pixels still in the file (*streamed is then true): they are decoded
    // once, top to bottom, by whatever first reads them, which must read them in that order (a
    // resize does) and take a damaged file's error there. A full-size picture is then never held.
    std::optional<Image> createReducedImageAtIndex(int index, int minWidth, int minHeight,
                                                   QString* error = nullptr, bool* streamed = nullptr) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The size of the picture in its file: for an image reduced on load (or an image made from one
// by steps that keep its size), the size before the reduction; otherwise the image's own size.
QSize sourcePixelSize(const Image& image);
// The image with the sides of its size in the file swapped: for a reduced picture turned a
// quarter, so that sourcePixelSize() follows the turn.
Image withTransposedSourceSize(const Image& image);
// The image marked as a reduced copy of a picture of `source` pixels in its file (a reduction
// made after decoding), for sourcePixelSize().
Image withSourcePixelSize(const Image& image, QSize source);

// The report's words for a file that ends before its picture data does: "NAME" is cut off: ...
QString cutOffMessage(const QString& path);
// Whether a decoder's message says the file ran out while it was read: libjpeg's end of input,
// which a JPEG cut inside its picture data meets (also one whose markers a quick look cannot walk).
bool endedEarly(const QString& decoderMessage);
// The report's words for a decode of path that failed with the decoder's message (a vips error,
// as a caller that read streamed pixels met it): cutOffMessage() when it ended early, else
// "Cannot decode "NAME": message".
QString decodeFailedMessage(const QString& path, const QString& decoderMessage);

// How many times, in this process, vips has put black in place of pixels its decoder failed to
// give (it does so where several threads read a streamed picture, and may then report no error).
// Any thread.
quint64 decodeFaults();

// True when an image loader takes the file (content-sniffed); CSV and matrix text files, which
// vips also loads, do not count as pictures, nor does a file whose loader the decoder helper could
// not find within its limit. Waits at most that limit (DecoderIsolation.h).
bool isPictureFile(const QString& path);

} // namespace imaging
