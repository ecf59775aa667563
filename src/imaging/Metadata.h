#pragma once
// Metadata between files and property dictionaries, on exiv2. The groups use the ImageIO key
// texts ("{Exif}", "{TIFF}", "{GPS}", "{IPTC}", and inside them "DateTimeOriginal",
// "XResolution", "Latitude", "Keywords", ...). Exceptions stop here: failures come back as
// false with a message. Any thread.

#include "imaging/ImageMetadata.h"
#include "platform/Dictionary.h"

#include <QByteArray>
#include <QString>

namespace imaging::metadata {

// Adds to props the groups "{Exif}", "{TIFF}", "{GPS}", "{IPTC}" (and "{DNG}" for DNG tags) that
// the file holds tags of; a group is absent when the file has none of its tags. With stored, also
// the file's metadata as it is stored (see ImageMetadata).
// Returns false (props untouched) when exiv2 cannot read the file.
bool readInto(const QString& path, platform::Dictionary& props, QString* error = nullptr);
bool readInto(const QString& path, platform::Dictionary& props, ImageMetadata* stored, QString* error);

// Writes the metadata of props into the image file at path (already written by a pixel saver; a
// failed write leaves it cut off), replacing what the file holds.
// The base is source, the metadata of the file the image came from, which goes out as it is
// stored; the groups of props decide the changes: a group props does not hold (but source's
// groups did) is written from no copy, a value props changed, added or removed is written so.
// Without source, only the groups of props are written. Size tags state the file's own size.
// Exif, IPTC and XMP go into JPEG, PNG (Exif as an eXIf chunk), TIFF, JPEG 2000 and PSD, and
// Photoshop's resource records into JPEG and PSD; other formats return true and do nothing.
bool write(const QString& path, const QString& typeIdentifier, const platform::Dictionary& props,
           QString* error = nullptr);
bool write(const QString& path, const QString& typeIdentifier, const platform::Dictionary& props,
           const ImageMetadata& source, QString* error = nullptr);
// As write, on a file held in memory (file, as a pixel saver made it, becomes the file with its
// metadata); nothing is read or written on disk. name stands for the file in messages. The image
// writers use this one, on bytes they made or read back through the descriptor they hold.
bool writeInMemory(QByteArray& file, const QString& typeIdentifier, const platform::Dictionary& props,
                   const ImageMetadata& source, const QString& name, QString* error = nullptr);

} // namespace imaging::metadata
