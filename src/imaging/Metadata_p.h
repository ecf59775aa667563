#pragma once
// Internal: metadata from blocks held in memory (vips hands them out for formats exiv2 0.27
// cannot open, such as HEIF). Never throws.

#include "imaging/ImageMetadata.h"
#include "platform/Dictionary.h"

#include <QByteArray>

namespace imaging::metadata::detail {
// Adds the {Exif}, {TIFF}, {GPS} and {DNG} groups found in the block; false when unreadable.
bool readExifBlock(const QByteArray& block, platform::Dictionary& props);
// As readExifBlock; stored (when given) also gets the Exif and, when it has none yet, the XMP
// packet as they are stored.
bool readBlocks(const QByteArray& exifBlock, const QByteArray& xmpPacket, platform::Dictionary& props,
                ImageMetadata* stored);
} // namespace imaging::metadata::detail
