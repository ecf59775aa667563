/*
 * Gives one shared spelling to the strings that readers and writers exchange: Key holds the names
 * used in property dictionaries, Type the identifiers of file formats. A value inside a group
 * takes two steps, first the group's key and then the key within it, as outputDensity() does with
 * TIFFDictionary and TIFFXResolution. The constants are inline, so each is a single object however
 * many sources include the header.
 */
#pragma once
// The key texts of the image property dictionaries. They are the ImageIO key texts, so code that
// reads a file's properties reads like the platform code it replaces.

#include <QString>

namespace imaging::Key {

// Per-image, top level
inline const QString ProfileName = QStringLiteral("ProfileName");
inline const QString ColorModel = QStringLiteral("ColorModel");
// outputDensity() reads this pair before any group, so a usable value here overrides the TIFF,
// JFIF and PNG densities.
inline const QString DPIWidth = QStringLiteral("DPIWidth");
inline const QString DPIHeight = QStringLiteral("DPIHeight");
inline const QString PixelWidth = QStringLiteral("PixelWidth");
inline const QString PixelHeight = QStringLiteral("PixelHeight");
inline const QString Depth = QStringLiteral("Depth");
inline const QString Orientation = QStringLiteral("Orientation");
inline const QString HasAlpha = QStringLiteral("HasAlpha");

// Colour models
inline const QString ColorModelRGB = QStringLiteral("RGB");
inline const QString ColorModelGray = QStringLiteral("Gray");
inline const QString ColorModelCMYK = QStringLiteral("CMYK");
inline const QString ColorModelLab = QStringLiteral("Lab");

// Groups (nested dictionaries)
inline const QString ExifDictionary = QStringLiteral("{Exif}");
// The braces are part of the text and must match exactly.
inline const QString TIFFDictionary = QStringLiteral("{TIFF}");
inline const QString JFIFDictionary = QStringLiteral("{JFIF}");
inline const QString PNGDictionary = QStringLiteral("{PNG}");
inline const QString GPSDictionary = QStringLiteral("{GPS}");
inline const QString GIFDictionary = QStringLiteral("{GIF}");
inline const QString IPTCDictionary = QStringLiteral("{IPTC}");
inline const QString DNGDictionary = QStringLiteral("{DNG}");

// Inside groups
inline const QString ExifDateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString ExifDateTimeDigitized = QStringLiteral("DateTimeDigitized");
// The group prefix is only in the constant's name, not in the text, so the key means something
// only inside its own group.
inline const QString TIFFDateTime = QStringLiteral("DateTime");
inline const QString TIFFXResolution = QStringLiteral("XResolution");
inline const QString TIFFYResolution = QStringLiteral("YResolution");
// For outputDensity(), 2 is per inch and 3 per centimetre; a missing unit counts as 2.
inline const QString TIFFResolutionUnit = QStringLiteral("ResolutionUnit");
inline const QString JFIFXDensity = QStringLiteral("XDensity");
inline const QString JFIFYDensity = QStringLiteral("YDensity");
// Numbered differently from the TIFF unit: here 1 is per inch and 2 per centimetre, so the two
// must not be copied across unconverted.
inline const QString JFIFDensityUnit = QStringLiteral("DensityUnit");
// Multiplied by 0.0254 to get pixels per inch: 2835 gives about 72.
inline const QString PNGXPixelsPerMeter = QStringLiteral("XPixelsPerMeter");
inline const QString PNGYPixelsPerMeter = QStringLiteral("YPixelsPerMeter");

// Destination option
inline const QString LossyCompressionQuality = QStringLiteral("kCGImageDestinationLossyCompressionQuality");

// File-level (container) properties
inline const QString FileSize = QStringLiteral("FileSize");
inline const QString ImageCount = QStringLiteral("ImageCount");

} // namespace imaging::Key

namespace imaging::Type {
inline const QString JPEG = QStringLiteral("public.jpeg");
inline const QString PNG = QStringLiteral("public.png");
inline const QString TIFF = QStringLiteral("public.tiff");
inline const QString GIF = QStringLiteral("com.compuserve.gif");
inline const QString BMP = QStringLiteral("com.microsoft.bmp");
inline const QString TGA = QStringLiteral("com.truevision.tga-image");
inline const QString JPEG2000 = QStringLiteral("public.jpeg-2000");
inline const QString PICT = QStringLiteral("com.apple.pict");
inline const QString PSD = QStringLiteral("com.adobe.photoshop-image");
inline const QString PDF = QStringLiteral("com.adobe.pdf");
inline const QString WebP = QStringLiteral("org.webmproject.webp");
inline const QString HEIF = QStringLiteral("public.heic");
// Camera RAW
inline const QString DNG = QStringLiteral("com.adobe.raw-image");
// Reached in two ways by typeFromSignature(): as certain from the "CR" mark at byte 8, or as a
// mere hint from a Canon maker name.
inline const QString CR2 = QStringLiteral("com.canon.cr2-raw-image");
inline const QString CR3 = QStringLiteral("com.canon.cr3-raw-image");
inline const QString CRW = QStringLiteral("com.canon.crw-raw-image");
// This type, ARW and PEF are told from the maker's name in a plain TIFF header, so
// typeFromSignature() reports them as not certain.
inline const QString NEF = QStringLiteral("com.nikon.raw-image");
inline const QString ARW = QStringLiteral("com.sony.arw-raw-image");
inline const QString RAF = QStringLiteral("com.fuji.raw-image");
inline const QString ORF = QStringLiteral("com.olympus.raw-image");
inline const QString RW2 = QStringLiteral("com.panasonic.rw2-raw-image");
inline const QString PEF = QStringLiteral("com.pentax.raw-image");
// Icons
inline const QString ICO = QStringLiteral("com.microsoft.ico");
inline const QString CUR = QStringLiteral("com.microsoft.cur");
} // namespace imaging::Type
