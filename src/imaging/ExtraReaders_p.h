#pragma once
// Internal: the readers of our own for pictures vips 8.14 cannot read, behind one narrow entry:
// camera RAW (LibRaw), icons and cursors (their largest image; ImageMagick's icon coder, or vips
// for a PNG entry) and TIFF pages with tiled separate planes (libtiff). ImageSource asks
// extraReaderFor() before vips' loader choice and then only extraHeader() and extraDecode().
// Each call opens the file itself, keeps nothing between calls and hands back plain values, so
// the calls may run side by side on any threads (or in another process). Never throws.

#include <QByteArray>
#include <QSize>
#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging::detail {

enum class ExtraReader {
    Raw,       // camera RAW: DNG, CR2, CR3, CRW, NEF, ARW, RAF, ORF, RW2, PEF
    Icon,      // ICO and CUR: the largest image of the file
    TiffPlanar // a TIFF page stored in tiles with one plane per sample (decoding only: vips reads
               // its header)
};

// What the reader reports of image `index` before decoding it, as vips' header would.
struct ExtraHeader {
    QString type; // type identifier (PropertyKeys.h)
    int count = 1;
    int width = 0, height = 0; // as decoded at full size, before any Orientation is applied
    int bands = 3;
    int bitsPerSample = 8;
    bool hasAlpha = false;
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
    int orientation = 0; // 1..8 where the file's format fixes it (a camera's flip); 0 leaves it to the Exif
    QByteArray icc;      // the profile of the decoded pixels; empty when untagged
};

struct ExtraChoice {
    ExtraReader reader;
    // False when the content only hints at the format (a camera maker's name in a plain TIFF
    // header): extraHeader() then tells, and may hand the file back to vips.
    bool certain = true;
};

// The reader of ours that reads the whole file, by its content (head: its first bytes);
// std::nullopt when vips' loaders decide. Reads at most a few kilobytes.
std::optional<ExtraChoice> extraReaderFor(const QString& path, const QByteArray& head);

// True when page `index` of a TIFF is stored in a way only our TiffPlanar reader decodes.
bool tiffPageNeedsExtraReader(const QString& path, int index);

// The header of image index; std::nullopt with *error set when the reader cannot take the file.
// *fallBack is set when the file only looked like one of ours (a camera maker's plain TIFF) and
// vips' loaders should have it instead.
std::optional<ExtraHeader> extraHeader(ExtraReader reader, const QString& path, int index, QString* error,
                                       bool* fallBack = nullptr);

// Decodes image index into memory, tagged with its profile (VIPS_META_ICC_NAME) when it has one.
// A valid atLeast allows a smaller picture as long as both sides stay at least that large
// (a RAW file's embedded preview or half-size decode); otherwise the full size.
std::optional<vips::VImage> extraDecode(ExtraReader reader, const QString& path, int index, QSize atLeast,
                                        QString* error);

// The readers themselves (RawLoad.cpp, IconLoad.cpp, TiffPlanarLoad.cpp).
namespace raw {
// The RAW type identifier the signature suggests; *certain is false when only the camera maker
// named in a plain TIFF header suggests it.
QString typeFromSignature(const QString& path, const QByteArray& head, bool* certain);
std::optional<ExtraHeader> header(const QString& path, QString* error, bool* notRaw);
std::optional<vips::VImage> decode(const QString& path, QSize atLeast, QString* error);
} // namespace raw
namespace icon {
bool looksLikeIcon(const QByteArray& head, qint64 fileSize);
std::optional<ExtraHeader> header(const QString& path, QString* error);
std::optional<vips::VImage> decode(const QString& path, QString* error);
} // namespace icon
namespace tiffplanar {
bool needsOwnReader(const QString& path, int page);
std::optional<vips::VImage> decode(const QString& path, int page, QString* error);
} // namespace tiffplanar

} // namespace imaging::detail
