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

// The file's bytes as an exiv2 image held in memory; exiv2 reads bytes in place, so they must
// outlive the image.
ImagePtr openInMemory(const QString& path, QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read \"%1\": %2").arg(path, f.errorString()));
        return nullptr;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || bytes.isEmpty()) {
        setError(error, QStringLiteral("Cannot read \"%1\": %2").arg(path, f.errorString()));
        return nullptr;
    }
    ImagePtr image(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()))
            .release());
    if (!image) setError(error, QStringLiteral("No metadata writer for \"%1\".").arg(path));
    return image;
}

// The in-memory image written over path, every write checked.
bool writeBack(Exiv2::Image& image, const QString& path, QString* error) {
    Exiv2::BasicIo& io = image.io();
    if (io.open() != 0) {
        setError(error, QStringLiteral("Cannot write the metadata of \"%1\".").arg(path));
        return false;
    }
    const long size = io.size();
    const Exiv2::DataBuf buf = io.read(size);
    io.close();
    if (size <= 0 || buf.size_ != size) {
        setError(error, QStringLiteral("Cannot write the metadata of \"%1\".").arg(path));
        return false;
    }
    QFile f(path);
    const qint64 n = qint64(size);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(buf.pData_), n) != n || !f.flush()) {
        setError(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
        return false;
    }
    f.close();
    if (f.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, f.errorString()));
        return false;
    }
    return true;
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
        // exiv2 rewrites a file in place without reporting a failed write (a full disk leaves a
        // cut-off file it calls done): it works in memory here, and the bytes are written checked.
        QByteArray bytes;
        ImagePtr image = openInMemory(path, bytes, error);
        if (!image) return false;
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
        return writeBack(*image, path, error);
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
