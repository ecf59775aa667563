#pragma once
// Internal: metadata from an Exif block held in memory (vips hands one out for WebP and HEIF,
// which exiv2 0.27 cannot open). Never throws.

#include "platform/Dictionary.h"

#include <QByteArray>

namespace imaging::metadata::detail {
// Adds the {Exif}, {TIFF}, {GPS} and {DNG} groups found in the block; false when unreadable.
bool readExifBlock(const QByteArray& block, platform::Dictionary& props);
} // namespace imaging::metadata::detail
