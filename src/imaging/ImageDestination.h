#pragma once
// Writes one image file of a given type identifier. Pixels go through the saver for the type,
// then metadata (Exif, TIFF, GPS, IPTC groups and the source's own metadata where the format
// carries them), the ICC profile of
// the image's colour space and the density ("DPIWidth"/"DPIHeight", or the TIFF/JFIF/PNG group
// values). The quality (Key::LossyCompressionQuality, 0..1) is read from the image's properties.
// The file is written to a temporary file in the target folder, through that folder held open
// (never by a path), and renamed over the final name only when complete: a failed finalize()
// leaves nothing new under the final name and an existing file there as it was. Never throws.
// One instance per thread.

#include "imaging/Image.h"
#include "imaging/ImageMetadata.h"
#include "platform/Dictionary.h"

#include <QString>

#include <functional>
#include <memory>

namespace imaging {

class ImageDestination {
public:
    ImageDestination(const QString& path, const QString& typeIdentifier, int imageCount = 1);
    ~ImageDestination();

    void setProperties(const platform::DictionaryRef& fileProperties);
    // Properties may be null (no metadata, default quality).
    void addImage(const Image& image, const platform::DictionaryRef& properties);
    // As addImage, with the metadata of the file the image came from as the base of the output's:
    // it goes out as it is stored, with the changes the properties make (see metadata::write).
    void addImageAndMetadata(const Image& image, const ImageMetadata& metadata,
                             const platform::DictionaryRef& properties);
    // Run once the file is written, before it takes its final name: a reason given fails the
    // write with it, and nothing is left (for pixels that streamed from a file as they were
    // written, whose reader may find the file damaged only afterwards).
    void setCheckBeforeCommit(std::function<QString()> check);
    // Encodes and writes; true when the file is complete under its final name.
    bool finalize();
    QString error() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace imaging
