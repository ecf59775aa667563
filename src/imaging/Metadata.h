#pragma once
// Metadata between files and property dictionaries, on exiv2. The groups use the ImageIO key
// texts ("{Exif}", "{TIFF}", "{GPS}", "{IPTC}", and inside them "DateTimeOriginal",
// "XResolution", "Latitude", "Keywords", ...). Exceptions stop here: failures come back as
// false with a message.

#include "platform/Dictionary.h"

#include <QString>

namespace imaging::metadata {

// Adds to props the groups "{Exif}", "{TIFF}", "{GPS}", "{IPTC}" (and "{DNG}" for DNG tags) that
// the file holds tags of; a group is absent when the file has none of its tags.
// Returns false (props untouched) when exiv2 cannot read the file.
bool readInto(const QString& path, platform::Dictionary& props, QString* error = nullptr);

// Writes the "{Exif}", "{TIFF}", "{GPS}" and "{IPTC}" groups of props into the image file at path
// (already written by a pixel saver, not yet under its final name: a failed write leaves it cut
// off), replacing the Exif/IPTC the file holds; a group absent from
// props writes nothing of it. Formats exiv2 cannot write return true and do nothing.
bool write(const QString& path, const QString& typeIdentifier, const platform::Dictionary& props,
           QString* error = nullptr);

} // namespace imaging::metadata
