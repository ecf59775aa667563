#pragma once
// Internal: JPEG 2000 (JP2 files and bare codestreams) read with openjpeg itself, in the decoder
// helper. vips 8.14's loader crashes on valid files whose image does not start at the origin of
// the reference grid (it packs the tiles at the wrong place, past its buffer) and refuses files
// whose components are subsampled at an offset; openjpeg decodes both, so we pack its components
// ourselves. Never throws.

#include <QString>

#include <vips/vips8>

#include <optional>

namespace imaging::detail {

// True when the bytes begin like a JP2 file or a JPEG 2000 codestream.
bool isJpeg2000(const QByteArray& head);

// The image of the file: with its pixels in memory, or (withPixels false) only its header (then
// its pixels must not be read). 8 bits per sample up to 8-bit precision, else 16; grey, RGB or
// CMYK, with alpha where the file has it; the embedded ICC profile as vips' profile field.
std::optional<vips::VImage> openJpeg2000(const QString& path, bool withPixels, QString* error);

} // namespace imaging::detail
