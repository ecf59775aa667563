#pragma once
// Internal: the one table between exiv2 tag names and the ImageIO group/key texts, and the value
// conversions both directions use. Reading and writing go through the same rows, so a key that
// reads back is a key that writes. Exiv2 types stay out of the public headers.

#include "platform/Dictionary.h"

#include <exiv2/exiv2.hpp>

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace imaging::metadata::detail {

enum class Kind {
    Auto,       // numbers for numeric tags (rationals as double), text otherwise, lists for several
    List,       // always a list, even of one value
    Version,    // Exif "0230" undefined bytes <-> [2, 3, 0]
    Bytes,      // undefined bytes <-> list of numbers
    Comment,    // charset-prefixed undefined text (UserComment, GPS processing method)
    Coordinate, // three rationals (deg, min, sec) <-> decimal degrees
    Time,       // three rationals (h, m, s) <-> "hh:mm:ss"
    Text,       // IPTC text
    TextList,   // repeatable IPTC text, always a list
};

struct Row {
    const char* group; // "{Exif}", "{TIFF}", "{GPS}", "{IPTC}", "{DNG}"
    const char* exiv2; // "Exif.Photo.DateTimeOriginal"
    const char* key;   // "DateTimeOriginal"
    Kind kind;
    bool readOnly; // describes the file's structure: read, never written back
};

const std::vector<Row>& rows();

// Exif/GPS/DNG values into the groups of props (created only when a tag of theirs is present).
void exifToGroups(const Exiv2::ExifData& exif, platform::Dictionary& props);
void iptcToGroups(const Exiv2::IptcData& iptc, platform::Dictionary& props);

// False for rows that are only read (the file's structure, DNG tags).
bool isWritable(const Row& row);
// A row's dictionary value (one element of an IPTC list) as an exiv2 value of the type; null when
// it does not convert.
std::unique_ptr<Exiv2::Value> toExiv2Value(const Row& row, const QVariant& value, Exiv2::TypeId type);
// A value as the list of its elements (a single value makes a list of one).
QVariantList asList(const QVariant& v);

} // namespace imaging::metadata::detail
