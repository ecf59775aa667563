#pragma once
// Internal: the metadata an output file gets. The source's own metadata (ImageMetadata) is the
// base and goes out as the source stores it; the property dictionary the steps worked on decides
// what changes: a group it no longer holds is removed together with every copy of its data, a
// value it changed, added or removed is written so, into its XMP and IPTC counterparts as well.
// Facts of the output file (pixel size, density) replace the source's wherever a copy states
// them, and what describes only the source's file (its thumbnail, its strips, its raw data) is
// left out. Pure functions on exiv2's containers; they throw Exiv2::AnyError.

#include "imaging/ImageMetadata_p.h"

#include <QString>

namespace imaging::metadata::detail {

struct OutputFacts {
    QString type; // the output's type identifier
    int width = 0;
    int height = 0;
    double dpiX = 72.0;
    double dpiY = 72.0;
    int components = 3; // JPEG: the colour components of the encoded data (1 grey, 3 YCbCr, 4 CMYK)
    bool sRGB = true;   // the pixels are in sRGB (or carry no profile)
};

struct Merged {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;
    QByteArray photoshop; // resource records for JPEG and PSD outputs
};

// source may be null: only the dictionary's groups are written then.
Merged merge(const platform::Dictionary& props, const ImageMetadata::Data* source, const OutputFacts& out);

// The group's tags ("{Exif}", "{GPS}", "{TIFF}", "{IPTC}") and their XMP counterparts removed.
void removeGroup(const QString& group, Exiv2::ExifData& exif, Exiv2::IptcData& iptc, Exiv2::XmpData& xmp);

// The XMP and IPTC properties that state group/key set to value where present (see
// ImageMetadata::setValueMatchingImageProperty).
bool setMatching(const QString& group, const QString& key, const QVariant& value, Exiv2::XmpData& xmp,
                 Exiv2::IptcData& iptc);

} // namespace imaging::metadata::detail
