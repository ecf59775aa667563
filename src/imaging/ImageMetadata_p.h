#pragma once
// Internal: what an ImageMetadata holds.

#include "imaging/ImageMetadata.h"
#include "platform/Dictionary.h"

#include <exiv2/exiv2.hpp>

#include <QByteArray>

namespace imaging {

struct ImageMetadata::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
    QByteArray photoshop; // resource records ("8BIM" blocks) as the file stores them
    // The property groups ("{Exif}", "{TIFF}", ...) exactly as they were read from this data, so
    // a writer can tell what a step changed. Never changed after reading; null when none.
    platform::DictionaryRef groups;
};

} // namespace imaging
