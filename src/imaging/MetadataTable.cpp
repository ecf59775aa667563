/*
 * Converts tag values between exiv2's containers and the dictionary groups, with one constant
 * table of rows deciding names and conversions for both directions. On reading, the container's
 * tags are looked up by exiv2 name in an index over that table; the row's Kind then picks the
 * conversion and its group and key say where the result goes, while tags without a row are
 * skipped. On writing, one dictionary value is turned into the text that exiv2's Value::read()
 * parses for the requested type, and a null pointer tells the caller that it does not convert. The
 * table and its index are not modified once built, so the row pointers held by the index stay
 * valid.
 */
#include "imaging/MetadataTable_p.h"

#include <QStringDecoder>
#include <QStringList>

#include <cmath>
#include <map>
#include <memory>

namespace imaging::metadata::detail {

using platform::Dictionary;
using platform::DictionaryRef;

namespace {

constexpr const char* kExif = "{Exif}";
constexpr const char* kTIFF = "{TIFF}";
constexpr const char* kGPS = "{GPS}";
constexpr const char* kIPTC = "{IPTC}";
constexpr const char* kDNG = "{DNG}";

// clang-format off
const std::vector<Row> kRows = {
    // IFD0: ImageIO's {TIFF} group
    {kTIFF, "Exif.Image.Compression", "Compression", Kind::Auto, true},
    {kTIFF, "Exif.Image.PhotometricInterpretation", "PhotometricInterpretation", Kind::Auto, true},
    {kTIFF, "Exif.Image.TileWidth", "TileWidth", Kind::Auto, true},
    {kTIFF, "Exif.Image.TileLength", "TileLength", Kind::Auto, true},
    {kTIFF, "Exif.Image.DocumentName", "DocumentName", Kind::Auto, false},
    {kTIFF, "Exif.Image.ImageDescription", "ImageDescription", Kind::Auto, false},
    {kTIFF, "Exif.Image.Make", "Make", Kind::Auto, false},
    {kTIFF, "Exif.Image.Model", "Model", Kind::Auto, false},
    {kTIFF, "Exif.Image.Orientation", "Orientation", Kind::Auto, false},
    {kTIFF, "Exif.Image.XResolution", "XResolution", Kind::Auto, false},
    {kTIFF, "Exif.Image.YResolution", "YResolution", Kind::Auto, false},
    {kTIFF, "Exif.Image.ResolutionUnit", "ResolutionUnit", Kind::Auto, false},
    {kTIFF, "Exif.Image.Software", "Software", Kind::Auto, false},
    {kTIFF, "Exif.Image.TransferFunction", "TransferFunction", Kind::List, false},
    {kTIFF, "Exif.Image.DateTime", "DateTime", Kind::Auto, false},
    {kTIFF, "Exif.Image.Artist", "Artist", Kind::Auto, false},
    {kTIFF, "Exif.Image.HostComputer", "HostComputer", Kind::Auto, false},
    {kTIFF, "Exif.Image.Copyright", "Copyright", Kind::Auto, false},
    {kTIFF, "Exif.Image.WhitePoint", "WhitePoint", Kind::List, false},
    {kTIFF, "Exif.Image.PrimaryChromaticities", "PrimaryChromaticities", Kind::List, false},

    // Exif sub-IFD: {Exif}
    {kExif, "Exif.Photo.ExposureTime", "ExposureTime", Kind::Auto, false},
    {kExif, "Exif.Photo.FNumber", "FNumber", Kind::Auto, false},
    {kExif, "Exif.Photo.ExposureProgram", "ExposureProgram", Kind::Auto, false},
    {kExif, "Exif.Photo.SpectralSensitivity", "SpectralSensitivity", Kind::Auto, false},
    {kExif, "Exif.Photo.ISOSpeedRatings", "ISOSpeedRatings", Kind::List, false},
    {kExif, "Exif.Photo.SensitivityType", "SensitivityType", Kind::Auto, false},
    {kExif, "Exif.Photo.StandardOutputSensitivity", "StandardOutputSensitivity", Kind::Auto, false},
    {kExif, "Exif.Photo.RecommendedExposureIndex", "RecommendedExposureIndex", Kind::Auto, false},
    {kExif, "Exif.Photo.ISOSpeed", "ISOSpeed", Kind::Auto, false},
    {kExif, "Exif.Photo.ISOSpeedLatitudeyyy", "ISOSpeedLatitudeyyy", Kind::Auto, false},
    {kExif, "Exif.Photo.ISOSpeedLatitudezzz", "ISOSpeedLatitudezzz", Kind::Auto, false},
    {kExif, "Exif.Photo.ExifVersion", "ExifVersion", Kind::Version, false},
    {kExif, "Exif.Photo.DateTimeOriginal", "DateTimeOriginal", Kind::Auto, false},
    {kExif, "Exif.Photo.DateTimeDigitized", "DateTimeDigitized", Kind::Auto, false},
    {kExif, "Exif.Photo.OffsetTime", "OffsetTime", Kind::Auto, false},
    {kExif, "Exif.Photo.OffsetTimeOriginal", "OffsetTimeOriginal", Kind::Auto, false},
    {kExif, "Exif.Photo.OffsetTimeDigitized", "OffsetTimeDigitized", Kind::Auto, false},
    {kExif, "Exif.Photo.ComponentsConfiguration", "ComponentsConfiguration", Kind::Bytes, false},
    {kExif, "Exif.Photo.CompressedBitsPerPixel", "CompressedBitsPerPixel", Kind::Auto, false},
    {kExif, "Exif.Photo.ShutterSpeedValue", "ShutterSpeedValue", Kind::Auto, false},
    {kExif, "Exif.Photo.ApertureValue", "ApertureValue", Kind::Auto, false},
    {kExif, "Exif.Photo.BrightnessValue", "BrightnessValue", Kind::Auto, false},
    {kExif, "Exif.Photo.ExposureBiasValue", "ExposureBiasValue", Kind::Auto, false},
    {kExif, "Exif.Photo.MaxApertureValue", "MaxApertureValue", Kind::Auto, false},
    {kExif, "Exif.Photo.SubjectDistance", "SubjectDistance", Kind::Auto, false},
    {kExif, "Exif.Photo.MeteringMode", "MeteringMode", Kind::Auto, false},
    {kExif, "Exif.Photo.LightSource", "LightSource", Kind::Auto, false},
    {kExif, "Exif.Photo.Flash", "Flash", Kind::Auto, false},
    {kExif, "Exif.Photo.FocalLength", "FocalLength", Kind::Auto, false},
    {kExif, "Exif.Photo.SubjectArea", "SubjectArea", Kind::List, false},
    {kExif, "Exif.Photo.UserComment", "UserComment", Kind::Comment, false},
    {kExif, "Exif.Photo.SubSecTime", "SubsecTime", Kind::Auto, false},
    {kExif, "Exif.Photo.SubSecTimeOriginal", "SubsecTimeOriginal", Kind::Auto, false},
    {kExif, "Exif.Photo.SubSecTimeDigitized", "SubsecTimeDigitized", Kind::Auto, false},
    {kExif, "Exif.Photo.FlashpixVersion", "FlashPixVersion", Kind::Version, false},
    {kExif, "Exif.Photo.ColorSpace", "ColorSpace", Kind::Auto, false},
    {kExif, "Exif.Photo.PixelXDimension", "PixelXDimension", Kind::Auto, false},
    {kExif, "Exif.Photo.PixelYDimension", "PixelYDimension", Kind::Auto, false},
    {kExif, "Exif.Photo.RelatedSoundFile", "RelatedSoundFile", Kind::Auto, false},
    {kExif, "Exif.Photo.FlashEnergy", "FlashEnergy", Kind::Auto, false},
    {kExif, "Exif.Photo.FocalPlaneXResolution", "FocalPlaneXResolution", Kind::Auto, false},
    {kExif, "Exif.Photo.FocalPlaneYResolution", "FocalPlaneYResolution", Kind::Auto, false},
    {kExif, "Exif.Photo.FocalPlaneResolutionUnit", "FocalPlaneResolutionUnit", Kind::Auto, false},
    {kExif, "Exif.Photo.SubjectLocation", "SubjectLocation", Kind::List, false},
    {kExif, "Exif.Photo.ExposureIndex", "ExposureIndex", Kind::Auto, false},
    {kExif, "Exif.Photo.SensingMethod", "SensingMethod", Kind::Auto, false},
    {kExif, "Exif.Photo.FileSource", "FileSource", Kind::Auto, false},
    {kExif, "Exif.Photo.SceneType", "SceneType", Kind::Auto, false},
    {kExif, "Exif.Photo.CustomRendered", "CustomRendered", Kind::Auto, false},
    {kExif, "Exif.Photo.ExposureMode", "ExposureMode", Kind::Auto, false},
    {kExif, "Exif.Photo.WhiteBalance", "WhiteBalance", Kind::Auto, false},
    {kExif, "Exif.Photo.DigitalZoomRatio", "DigitalZoomRatio", Kind::Auto, false},
    {kExif, "Exif.Photo.FocalLengthIn35mmFilm", "FocalLenIn35mmFilm", Kind::Auto, false},
    {kExif, "Exif.Photo.SceneCaptureType", "SceneCaptureType", Kind::Auto, false},
    {kExif, "Exif.Photo.GainControl", "GainControl", Kind::Auto, false},
    {kExif, "Exif.Photo.Contrast", "Contrast", Kind::Auto, false},
    {kExif, "Exif.Photo.Saturation", "Saturation", Kind::Auto, false},
    {kExif, "Exif.Photo.Sharpness", "Sharpness", Kind::Auto, false},
    {kExif, "Exif.Photo.SubjectDistanceRange", "SubjectDistRange", Kind::Auto, false},
    {kExif, "Exif.Photo.ImageUniqueID", "ImageUniqueID", Kind::Auto, false},
    {kExif, "Exif.Photo.CameraOwnerName", "CameraOwnerName", Kind::Auto, false},
    {kExif, "Exif.Photo.BodySerialNumber", "BodySerialNumber", Kind::Auto, false},
    {kExif, "Exif.Photo.LensSpecification", "LensSpecification", Kind::List, false},
    {kExif, "Exif.Photo.LensMake", "LensMake", Kind::Auto, false},
    {kExif, "Exif.Photo.LensModel", "LensModel", Kind::Auto, false},
    {kExif, "Exif.Photo.LensSerialNumber", "LensSerialNumber", Kind::Auto, false},
    {kExif, "Exif.Photo.Gamma", "Gamma", Kind::Auto, false},

    // GPS IFD: {GPS}, names without the "GPS" prefix
    {kGPS, "Exif.GPSInfo.GPSVersionID", "Version", Kind::Bytes, false},
    {kGPS, "Exif.GPSInfo.GPSLatitudeRef", "LatitudeRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSLatitude", "Latitude", Kind::Coordinate, false},
    {kGPS, "Exif.GPSInfo.GPSLongitudeRef", "LongitudeRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSLongitude", "Longitude", Kind::Coordinate, false},
    {kGPS, "Exif.GPSInfo.GPSAltitudeRef", "AltitudeRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSAltitude", "Altitude", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSTimeStamp", "TimeStamp", Kind::Time, false},
    {kGPS, "Exif.GPSInfo.GPSSatellites", "Satellites", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSStatus", "Status", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSMeasureMode", "MeasureMode", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDOP", "DOP", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSSpeedRef", "SpeedRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSSpeed", "Speed", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSTrackRef", "TrackRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSTrack", "Track", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSImgDirectionRef", "ImgDirectionRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSImgDirection", "ImgDirection", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSMapDatum", "MapDatum", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDestLatitudeRef", "DestLatitudeRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDestLatitude", "DestLatitude", Kind::Coordinate, false},
    {kGPS, "Exif.GPSInfo.GPSDestLongitudeRef", "DestLongitudeRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDestLongitude", "DestLongitude", Kind::Coordinate, false},
    {kGPS, "Exif.GPSInfo.GPSDestBearingRef", "DestBearingRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDestBearing", "DestBearing", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDestDistanceRef", "DestDistanceRef", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDestDistance", "DestDistance", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSProcessingMethod", "ProcessingMethod", Kind::Comment, false},
    {kGPS, "Exif.GPSInfo.GPSAreaInformation", "AreaInformation", Kind::Comment, false},
    {kGPS, "Exif.GPSInfo.GPSDateStamp", "DateStamp", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSDifferential", "Differental", Kind::Auto, false},
    {kGPS, "Exif.GPSInfo.GPSHPositioningError", "HPositioningError", Kind::Auto, false},

    // DNG tags (read only: they describe a raw file, never one of our outputs)
    {kDNG, "Exif.Image.DNGVersion", "DNGVersion", Kind::Bytes, true},
    {kDNG, "Exif.Image.DNGBackwardVersion", "DNGBackwardVersion", Kind::Bytes, true},
    {kDNG, "Exif.Image.UniqueCameraModel", "UniqueCameraModel", Kind::Auto, true},
    {kDNG, "Exif.Image.LocalizedCameraModel", "LocalizedCameraModel", Kind::Auto, true},
    {kDNG, "Exif.Image.CameraSerialNumber", "CameraSerialNumber", Kind::Auto, true},
    {kDNG, "Exif.Image.LensInfo", "LensInfo", Kind::List, true},

    // IPTC-IIM Application record: {IPTC}
    {kIPTC, "Iptc.Application2.ObjectName", "ObjectName", Kind::Text, false},
    {kIPTC, "Iptc.Application2.EditStatus", "EditStatus", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Urgency", "Urgency", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Subject", "SubjectReference", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.Category", "Category", Kind::Text, false},
    {kIPTC, "Iptc.Application2.SuppCategory", "SupplementalCategory", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.FixtureId", "FixtureIdentifier", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Keywords", "Keywords", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.LocationCode", "ContentLocationCode", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.LocationName", "ContentLocationName", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.ReleaseDate", "ReleaseDate", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ReleaseTime", "ReleaseTime", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ExpirationDate", "ExpirationDate", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ExpirationTime", "ExpirationTime", Kind::Text, false},
    {kIPTC, "Iptc.Application2.SpecialInstructions", "SpecialInstructions", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ActionAdvised", "ActionAdvised", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ReferenceService", "ReferenceService", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.ReferenceDate", "ReferenceDate", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.ReferenceNumber", "ReferenceNumber", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.DateCreated", "DateCreated", Kind::Text, false},
    {kIPTC, "Iptc.Application2.TimeCreated", "TimeCreated", Kind::Text, false},
    {kIPTC, "Iptc.Application2.DigitizationDate", "DigitalCreationDate", Kind::Text, false},
    {kIPTC, "Iptc.Application2.DigitizationTime", "DigitalCreationTime", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Program", "OriginatingProgram", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ProgramVersion", "ProgramVersion", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ObjectCycle", "ObjectCycle", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Byline", "Byline", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.BylineTitle", "BylineTitle", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.City", "City", Kind::Text, false},
    {kIPTC, "Iptc.Application2.SubLocation", "SubLocation", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ProvinceState", "ProvinceState", Kind::Text, false},
    {kIPTC, "Iptc.Application2.CountryCode", "CountryPrimaryLocationCode", Kind::Text, false},
    {kIPTC, "Iptc.Application2.CountryName", "CountryPrimaryLocationName", Kind::Text, false},
    {kIPTC, "Iptc.Application2.TransmissionReference", "OriginalTransmissionReference", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Headline", "Headline", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Credit", "Credit", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Source", "Source", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Copyright", "CopyrightNotice", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Contact", "Contact", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.Caption", "CaptionAbstract", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Writer", "WriterEditor", Kind::TextList, false},
    {kIPTC, "Iptc.Application2.ImageType", "ImageType", Kind::Text, false},
    {kIPTC, "Iptc.Application2.ImageOrientation", "ImageOrientation", Kind::Text, false},
    {kIPTC, "Iptc.Application2.Language", "LanguageIdentifier", Kind::Text, false},
};
// clang-format on

const std::map<std::string, const Row*>& byExiv2Name() {
    // Built on the first call and kept. It stores pointers into kRows, so that call must not come
    // from another unit's static initialiser, which could run before kRows is filled and leave the
    // index empty for good. emplace() keeps the first of two rows with the same exiv2 name, so a
    // duplicate row would be ignored when reading.
    static const std::map<std::string, const Row*> map = [] {
        std::map<std::string, const Row*> m;
        for (const Row& r : kRows)
            m.emplace(r.exiv2, &r);
        return m;
    }();
    return map;
}

bool isRational(Exiv2::TypeId t) {
    return t == Exiv2::unsignedRational || t == Exiv2::signedRational;
}

// The types whose components numberAt() reads as whole numbers with toLong(). Undefined data
// counts too, each byte being one number, which lets a one-byte tag such as SceneType read as a
// plain number.
bool isInteger(Exiv2::TypeId t) {
    switch (t) {
    case Exiv2::unsignedByte:
    case Exiv2::unsignedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedByte:
    case Exiv2::signedShort:
    case Exiv2::signedLong:
    case Exiv2::undefined:
    case Exiv2::tiffIfd:
        return true;
    default:
        return false;
    }
}

// A zero denominator gives 0.0, so 0/0 and 5/0 both read as 0 and neither NaN nor infinity gets
// into the dictionary. The index must be below the value's count; the callers check that first.
double rationalAt(const Exiv2::Value& v, long i) {
    const Exiv2::Rational r = v.toRational(i);
    return r.second == 0 ? 0.0 : double(r.first) / double(r.second);
}

// Tag text is UTF-8 in files of this century; older cameras and IPTC editors wrote Latin-1 with
// no marker, which is never valid UTF-8 once it holds a non-ASCII letter: decoding that as UTF-8
// would turn every accented letter into U+FFFD.
QString decodeText(const QByteArray& b) {
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // chunk. Latin-1 "Café" ends in the byte 0xE9, which starts a multi-byte UTF-8 sequence, so
    // exactly this case has to be noticed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder returns a lazy result that is converted when it is assigned to the QString. With
    // auto here, hasError() below would be asked before anything had been decoded.
    const QString s = utf8(b);
    // The choice is made for the whole text: a single invalid byte has all of it read as Latin-1.
    return utf8.hasError() ? QString::fromLatin1(b) : s;
}

QString asciiText(const Exiv2::Value& v) {
    // Exif text often carries trailing NULs or padding blanks.
    QByteArray b = QByteArray::fromStdString(v.toString());
    // Removes NULs and blanks in whatever mix they end the text; leading blanks stay. A tag of
    // nothing but padding becomes an empty string, which is still a valid QVariant and therefore
    // still reaches the dictionary.
    while (!b.isEmpty() && (b.endsWith('\0') || b.endsWith(' ')))
        b.chop(1);
    return decodeText(b);
}

// One component as a number: double for rationals and floating-point types, qlonglong for the
// rest. Text types have to be sorted out before the call, as readValue() does.
QVariant numberAt(const Exiv2::Value& v, long i) {
    if (isRational(v.typeId())) return rationalAt(v, i);
    if (v.typeId() == Exiv2::tiffFloat || v.typeId() == Exiv2::tiffDouble) return double(v.toFloat(i));
    return qlonglong(v.toLong(i));
}

// Converts by the row's Kind first and, for Auto and List, by the type the file stores. An invalid
// QVariant means the tag has no usable form; exifToGroups() then leaves the key out.
QVariant readValue(const Row& row, const Exiv2::Value& v) {
    const long n = v.count();
    switch (row.kind) {
    case Kind::Coordinate: {
        // Only the magnitude is read; the hemisphere stays in the separate Ref tag. 48/1 51/1
        // 2952/100 gives 48 + 51/60 + 29.52/3600 = 48.8582. Missing minutes or seconds count as
        // zero, so 52/1 3060/100, degrees with decimal minutes, gives 52.51.
        if (n < 1 || !isRational(v.typeId())) return {};
        double deg = rationalAt(v, 0);
        if (n > 1) deg += rationalAt(v, 1) / 60.0;
        if (n > 2) deg += rationalAt(v, 2) / 3600.0;
        return deg;
    }
    case Kind::Time: {
        if (n < 3 || !isRational(v.typeId())) return {};
        const double s = rationalAt(v, 2);
        // Whole seconds are written without decimals. The width 5 in "%05.2f" covers the point and
        // both decimals, so 5.5 becomes "05.50" and keeps its leading zero, while 7 becomes "07":
        // 14/1 5/1 7/1 reads as "14:05:07".
        QString sec =
            (s == std::floor(s)) ? QString::asprintf("%02d", int(s)) : QString::asprintf("%05.2f", s);
        return QString::asprintf("%02d:%02d:", int(rationalAt(v, 0)), int(rationalAt(v, 1))) + sec;
    }
    case Kind::Version: {
        // The components are character codes, not numbers: 48 50 51 48 is "0230", which splits
        // into "02", "3" and "0" and gives [2, 3, 0].
        QByteArray digits;
        for (long i = 0; i < n; ++i)
            digits.append(char(v.toLong(i)));
        // The split below relies on fixed positions, so any other length is refused. A character
        // that is no digit does not fail; toInt() makes it 0.
        if (digits.size() != 4) return {};
        return QVariantList{digits.left(2).toInt(), digits.mid(2, 1).toInt(), digits.mid(3, 1).toInt()};
    }
    case Kind::Comment: {
        // The text starts with an eight-byte charset code. With fewer bytes there is no complete
        // code, so no value is given.
        if (n < 8) return {};
        std::string raw(size_t(n), '\0');
        // Collects the raw bytes through toLong(), which spares a distinction between a value
        // exiv2 holds as plain undefined data and one it holds as a comment.
        for (long i = 0; i < n; ++i)
            raw[size_t(i)] = char(v.toLong(i));
        // CommentValue interprets the charset code, so comment() returns the text without it and
        // in UTF-8, as fromStdString() expects. trimmed() then removes the padding that cameras
        // put around it.
        Exiv2::CommentValue c;
        c.read(reinterpret_cast<const Exiv2::byte*>(raw.data()), long(raw.size()), Exiv2::littleEndian);
        return QString::fromStdString(c.comment()).trimmed();
    }
    case Kind::Text:
        return decodeText(QByteArray::fromStdString(v.toString()));
    case Kind::TextList:
        // One dataset gives a list of one; iptcToGroups() joins the lists of repeated datasets.
        return QVariantList{decodeText(QByteArray::fromStdString(v.toString()))};
    case Kind::Bytes: {
        QVariantList list;
        for (long i = 0; i < n; ++i)
            list.append(qlonglong(v.toLong(i)));
        return list;
    }
    case Kind::Auto:
    case Kind::List:
        break;
    }
    // Auto and List go on here, where the stored type decides. Text comes back as a single string
    // even for a List row, and types that are neither text nor numbers are dropped.
    const Exiv2::TypeId t = v.typeId();
    if (t == Exiv2::asciiString || t == Exiv2::string || t == Exiv2::comment) return asciiText(v);
    if (!isInteger(t) && !isRational(t) && t != Exiv2::tiffFloat && t != Exiv2::tiffDouble) return {};
    // Only Auto turns one component into a plain number. ISOSpeedRatings is a List row, so a
    // single 100 reads as [100] and users of the key need not handle two shapes. A value without
    // components falls through to an empty list.
    if (n == 1 && row.kind == Kind::Auto) return numberAt(v, 0);
    // The limit is for undefined data only. A TransferFunction holds 768 numbers but is stored as
    // unsigned shorts, so it passes.
    if (t == Exiv2::undefined && n > 64) return {}; // binary blobs are no property values
    QVariantList list;
    for (long i = 0; i < n; ++i)
        list.append(numberAt(v, i));
    return list;
}

// Finds the group or creates it on first need, so a group appears only once a tag with a row in it
// has been met.
DictionaryRef groupOf(Dictionary& props, const char* group) {
    const QString name = QString::fromLatin1(group);
    DictionaryRef g = props.child(name);
    if (!g) {
        g = Dictionary::create();
        props.setChild(name, g);
    }
    return g;
}

// A rational close to x; exact for whole numbers and the usual decimal fractions.
std::pair<qint64, qint64> toRational(double x) {
    // NaN and infinity have no rational form and become 0/1; llround() below would have no defined
    // result for them.
    if (!std::isfinite(x)) return {0, 1};
    qint64 den = 1;
    // Multiplies the denominator by ten until the scaled value is whole to within 1e-9. 2.8 stops
    // at 28/10 and 0.004 at 4/1000, neither of them reduced; 1/3 never gets there and ends at
    // 333333/1000000. The last condition stops before another step would push the numerator past
    // the signed 32-bit range: 3000.1234567 ends at 300012346/100000.
    while (den < 1000000 && std::fabs(x * double(den) - std::round(x * double(den))) > 1e-9 &&
           std::fabs(x * double(den) * 10.0) < 2147483647.0)
        den *= 10;
    return {qint64(std::llround(x * double(den))), den};
}

// Text exiv2's Value::read() takes for the type: numbers separated by blanks, rationals as "n/d".
std::string numbersText(const QVariantList& values, Exiv2::TypeId type, bool* ok) {
    // An empty list sets ok to false, because there would be nothing for read() to parse. On any
    // failure the returned text is empty and only ok tells it apart, so callers must test ok.
    std::string out;
    *ok = !values.isEmpty();
    for (const QVariant& e : values) {
        bool good = false;
        const double d = e.toDouble(&good);
        if (!good) {
            *ok = false;
            return {};
        }
        if (!out.empty()) out += ' ';
        if (isRational(type)) {
            // An unsigned numerator cannot hold a minus sign, so a negative value is refused
            // instead of being stored as some large number.
            if (type == Exiv2::unsignedRational && d < 0) {
                *ok = false;
                return {};
            }
            // The list [2.8, 50] becomes "28/10 50/1" for a rational type, and "3 50" for an
            // integer type, which rounds to the nearest whole number.
            const auto r = toRational(d);
            out += std::to_string(r.first) + "/" + std::to_string(r.second);
        } else {
            out += std::to_string(std::llround(d));
        }
    }
    return out;
}

// The reverse of readValue(). Most kinds only fill text and leave through the shared end, where
// the exiv2 value is created and read. Coordinate and Time produce "n/d" text, so the type passed
// with them has to be a rational one.
std::unique_ptr<Exiv2::Value> writeValue(const Row& row, const QVariant& v, Exiv2::TypeId type) {
    bool ok = true;
    std::string text;
    switch (row.kind) {
    case Kind::Coordinate: {
        // The sign is dropped because Exif coordinates are unsigned. South and west live in the
        // Ref tag, which has its own row and is not written here; a caller with a negative
        // coordinate has to set it as well.
        const double deg = std::fabs(v.toDouble(&ok));
        if (!ok) return nullptr;
        // For 48.8582 the degrees are 48, the minutes floor(51.492) = 51 and the seconds (0.8582 -
        // 0.85) * 3600 = 29.52, written as "48/1 51/1 295200/10000". Four decimals of a second are
        // about three millimetres on the ground.
        const double d = std::floor(deg);
        const double m = std::floor((deg - d) * 60.0);
        const double s = (deg - d - m / 60.0) * 3600.0;
        text = std::to_string(qint64(d)) + "/1 " + std::to_string(qint64(m)) + "/1 " +
               std::to_string(std::llround(s * 10000.0)) + "/10000";
        break;
    }
    case Kind::Time: {
        // Three parts are required, and decimals in the seconds survive: "14:05:07.25" becomes
        // "14/1 5/1 725/100".
        const QStringList parts = v.toString().split(QLatin1Char(':'));
        if (parts.size() != 3) return nullptr;
        QVariantList nums;
        for (const QString& p : parts) {
            bool good = false;
            nums.append(p.toDouble(&good));
            if (!good) return nullptr;
        }
        // The unsigned type is passed whatever the caller asked for, so a negative part clears ok
        // and is refused at the shared end.
        text = numbersText(nums, Exiv2::unsignedRational, &ok);
        break;
    }
    case Kind::Version: {
        const QVariantList l = asList(v);
        if (l.isEmpty()) return nullptr;
        // Builds the four digits readValue() insists on. [2, 3, 0] gives "02", "3", "0"; missing
        // elements count as 0, so a plain 2 gives "0200". The major number keeps its last two
        // digits and the others their last one, so that the length stays four for non-negative
        // numbers.
        QByteArray digits = QByteArray::number(l.value(0).toInt()).rightJustified(2, '0').right(2);
        digits += QByteArray::number(l.value(1).toInt() % 10);
        digits += QByteArray::number(l.value(2).toInt() % 10);
        // exiv2 reads undefined bytes as decimal numbers, so the digits go out as their character
        // codes: "0230" is written "48 50 51 48".
        for (char c : digits)
            text += (text.empty() ? "" : " ") + std::to_string(int(c));
        break;
    }
    case Kind::Comment: {
        const QString s = v.toString();
        bool ascii = true;
        // Text with a character above 127 does not fit the Ascii charset and is marked Unicode. An
        // empty text counts as ASCII.
        for (QChar c : s)
            ascii = ascii && c.unicode() < 128;
        // Comments are created as exiv2's comment type whatever type was passed, since only that
        // type understands the "charset=" prefix and turns it into the eight-byte code.
        // toStdString() supplies UTF-8, from which exiv2 makes the stored Unicode form.
        std::unique_ptr<Exiv2::Value> c(Exiv2::Value::create(Exiv2::comment).release());
        c->read((ascii ? "charset=Ascii " : "charset=Unicode ") + s.toStdString());
        return c;
    }
    case Kind::Text:
    case Kind::TextList:
        text = v.toString().toStdString();
        break;
    default:
        if (type == Exiv2::asciiString || type == Exiv2::string) {
            // A QVariantList has no string form and toString() would give an empty text, so it is
            // refused before it can blank the tag.
            if (v.typeId() == QMetaType::QVariantList) return nullptr;
            text = v.toString().toStdString();
        } else {
            // asList() lets a single number and a list take the same path. Text that is no number
            // clears ok.
            text = numbersText(asList(v), type, &ok);
        }
        break;
    }
    if (!ok) return nullptr;
    // release() moves the ownership into the unique_ptr, whichever smart pointer exiv2's create()
    // returns.
    std::unique_ptr<Exiv2::Value> value(Exiv2::Value::create(type).release());
    // A non-zero result means exiv2 could not parse the text for this type, for instance because
    // the type does not suit the row's Kind.
    if (value->read(text) != 0) return nullptr;
    return value;
}

// The DNG rows carry the readOnly flag too; the check of the group keeps out a new one whose flag
// was forgotten. QLatin1String compares the texts, not the pointers.
bool writable(const Row& row) {
    return !row.readOnly && QLatin1String(row.group) != QLatin1String(kDNG);
}

} // namespace

const std::vector<Row>& rows() {
    return kRows;
}

// Read-only rows are read like the others; the flag matters only for writing.
void exifToGroups(const Exiv2::ExifData& exif, Dictionary& props) {
    const auto& map = byExiv2Name();
    for (const Exiv2::Exifdatum& d : exif) {
        auto it = map.find(d.key());
        if (it == map.end()) continue;
        const QVariant v = readValue(*it->second, d.value());
        // The group is asked for only when the value is valid, so a tag that cannot be read does
        // not leave an empty group behind.
        if (v.isValid()) groupOf(props, it->second->group)->setValue(QString::fromLatin1(it->second->key), v);
    }
}

void iptcToGroups(const Exiv2::IptcData& iptc, Dictionary& props) {
    const auto& map = byExiv2Name();
    for (const Exiv2::Iptcdatum& d : iptc) {
        auto it = map.find(d.key());
        if (it == map.end()) continue;
        const Row& row = *it->second;
        // There is no isValid() test as in exifToGroups(): the IPTC rows are all Text or TextList,
        // and these kinds give a string or a list for every input. An IPTC row of another kind
        // would need the test.
        const QVariant v = readValue(row, d.value());
        DictionaryRef g = groupOf(props, row.group);
        const QString key = QString::fromLatin1(row.key);
        // IPTC stores a list as repeated datasets, which arrive here one by one. Keywords "sea"
        // and "sky" first set ["sea"] and then extend it to ["sea", "sky"], in the order of the
        // file.
        if (row.kind == Kind::TextList && g->hasKey(key)) {
            QVariantList l = g->value(key).toList();
            // toList() selects the overload that appends the elements. Appending v itself would
            // nest a list inside the list.
            l.append(v.toList());
            g->setValue(key, l);
        } else {
            // Sets the first element of a list, or a Text value; when a Text dataset occurs twice,
            // the later one replaces the earlier.
            g->setValue(key, v);
        }
    }
}

bool isWritable(const Row& row) {
    return writable(row);
}

std::unique_ptr<Exiv2::Value> toExiv2Value(const Row& row, const QVariant& value, Exiv2::TypeId type) {
    // Takes one text at a time. A TextList's whole QVariantList has an empty toString() and would
    // come back as null, so the caller passes its elements singly, one exiv2 value for each.
    if (row.kind == Kind::Text || row.kind == Kind::TextList) {
        const QString s = value.toString();
        // An empty text counts as no value for IPTC rows, so no empty dataset is made. Exif text
        // rows go through writeValue(), which does not refuse an empty string.
        if (s.isEmpty()) return nullptr;
        std::unique_ptr<Exiv2::Value> v(Exiv2::Value::create(type).release());
        if (v->read(s.toStdString()) != 0) return nullptr;
        return v;
    }
    return writeValue(row, value, type);
}

// Makes both list types of Qt look alike to the writers. An empty list stays empty, whereas an
// invalid QVariant becomes a list of one invalid element, which numbersText() then rejects as no
// number.
QVariantList asList(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantList) return v.toList();
    if (v.typeId() == QMetaType::QStringList) {
        QVariantList l;
        for (const QString& s : v.toStringList())
            l.append(s);
        return l;
    }
    return QVariantList{v};
}

} // namespace imaging::metadata::detail
