#pragma once
// A file's own metadata as it is stored: Exif (maker notes included), IPTC, XMP and Photoshop's
// resource records, with their original types and values. The property dictionaries carry what
// the conversion steps read and change; this carries the rest, which no dictionary has a place
// for, so a copy of a photo keeps all of it (ImageSource hands it out, ImageDestination writes it
// with the dictionary's changes applied). A value: copies are independent and may go to other
// threads. Never throws.

#include <QString>
#include <QVariant>

#include <memory>

namespace imaging {

class ImageMetadata {
public:
    ImageMetadata();
    ~ImageMetadata();
    ImageMetadata(const ImageMetadata& other);
    ImageMetadata& operator=(const ImageMetadata& other);
    ImageMetadata(ImageMetadata&&) noexcept;
    ImageMetadata& operator=(ImageMetadata&&) noexcept;

    // True when the file held no metadata of these kinds.
    bool isEmpty() const;

    // Sets the XMP and IPTC properties that state what the image property group/key states
    // ("{Exif}"/"DateTimeOriginal": exif:DateTimeOriginal, photoshop:DateCreated and IPTC's date
    // and time created; "{Exif}"/"DateTimeDigitized"; "{TIFF}"/"DateTime"; "{TIFF}"/"Orientation"),
    // where this metadata holds them; nothing is created. value as the dictionary holds it
    // ("2014:03:05 15:04:05" for a date). False when the key has no such counterparts or the
    // value does not fit them.
    bool setValueMatchingImageProperty(const QString& group, const QString& key, const QVariant& value);

    // Removes everything this metadata holds of the image property group, wherever it is kept:
    // "{GPS}" the GPS tags and every XMP GPS property, "{Exif}" the Exif tags (maker note
    // included) and their XMP counterparts, "{TIFF}" the IFD0 tags and theirs, "{IPTC}" the IPTC
    // data and the IPTC Core and Extension properties of XMP. Other groups hold nothing here.
    void removeImagePropertyGroup(const QString& group);

    struct Data;                                 // exiv2's containers, internal to the imaging library
    const Data* data() const { return d.get(); } // null after a move
    Data& data();

private:
    std::unique_ptr<Data> d;
};

} // namespace imaging
