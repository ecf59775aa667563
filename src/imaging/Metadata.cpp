#include "imaging/Metadata.h"
#include "imaging/Image.h"
#include "imaging/MetadataTable_p.h"
#include "imaging/Metadata_p.h"
#include "imaging/PropertyKeys.h"

#include <QFile>

#include <memory>

namespace imaging::metadata {

namespace {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

ImagePtr openImage(const QString& path) {
    // 0.27 hands out an auto_ptr; own it at once.
    return ImagePtr(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

bool writableType(const QString& type) {
    return type == Type::JPEG || type == Type::PNG || type == Type::TIFF || type == Type::JPEG2000 ||
           type == Type::PSD;
}

} // namespace

bool readInto(const QString& path, platform::Dictionary& props, QString* error) {
    ensureVips();
    try {
        ImagePtr image = openImage(path);
        if (!image) {
            setError(error, QStringLiteral("No metadata reader for \"%1\".").arg(path));
            return false;
        }
        image->readMetadata();
        detail::exifToGroups(image->exifData(), props);
        detail::iptcToGroups(image->iptcData(), props);
        return true;
    } catch (const Exiv2::AnyError& e) {
        setError(error, QStringLiteral("Cannot read the metadata of \"%1\": %2")
                            .arg(path, QString::fromStdString(e.what())));
        return false;
    } catch (const std::exception& e) {
        setError(
            error,
            QStringLiteral("Cannot read the metadata of \"%1\": %2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
}

bool write(const QString& path, const QString& typeIdentifier, const platform::Dictionary& props,
           QString* error) {
    if (!writableType(typeIdentifier)) return true;
    ensureVips();
    try {
        ImagePtr image = openImage(path);
        if (!image) {
            setError(error, QStringLiteral("No metadata writer for \"%1\".").arg(path));
            return false;
        }
        image->readMetadata();

        Exiv2::ExifData exif;
        detail::groupsToExif(props, exif);
        // Orientation given only at the top level (the TIFF group removed) still belongs to the
        // pixels, which are written as the source stored them.
        const QVariant orientation = props.lookup(Key::Orientation);
        if (orientation.isValid() && exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) == exif.end()) {
            const int o = orientation.toInt();
            if (o >= 1 && o <= 8) exif["Exif.Image.Orientation"] = uint16_t(o);
        }
        // The source's pixel size would be wrong for a resized output: state the file's own.
        const std::pair<const char*, int> sides[] = {{"Exif.Photo.PixelXDimension", image->pixelWidth()},
                                                     {"Exif.Photo.PixelYDimension", image->pixelHeight()}};
        for (const auto& [k, side] : sides) {
            auto it = exif.findKey(Exiv2::ExifKey(k));
            if (it != exif.end() && side > 0) it->setValue(std::to_string(side));
        }
        Exiv2::IptcData iptc;
        detail::groupsToIptc(props, iptc);

        image->setExifData(exif);
        image->setIptcData(iptc);
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError& e) {
        setError(error, QStringLiteral("Cannot write the metadata of \"%1\": %2")
                            .arg(path, QString::fromStdString(e.what())));
        return false;
    } catch (const std::exception& e) {
        setError(
            error,
            QStringLiteral("Cannot write the metadata of \"%1\": %2").arg(path, QString::fromUtf8(e.what())));
        return false;
    }
}

namespace detail {

bool readExifBlock(const QByteArray& block, platform::Dictionary& props) {
    QByteArray tiff = block;
    // vips keeps the JPEG APP1 form, with its "Exif\0\0" marker in front of the TIFF header.
    if (tiff.startsWith(QByteArray("Exif\0\0", 6))) tiff.remove(0, 6);
    if (tiff.size() < 8) return false;
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()),
                                  uint32_t(tiff.size()));
        exifToGroups(exif, props);
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace detail

} // namespace imaging::metadata
