#include "imaging/Metadata.h"
#include "imaging/Image.h"
#include "imaging/ImageMetadata_p.h"
#include "imaging/Init.h"
#include "imaging/MetadataMerge_p.h"
#include "imaging/MetadataTable_p.h"
#include "imaging/Metadata_p.h"
#include "imaging/OutputDensity_p.h"
#include "imaging/PhotoshopResources_p.h"
#include "imaging/PropertyKeys.h"
#include "imaging/WritePixels.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

#include <memory>

namespace imaging::metadata {

using platform::Dictionary;

namespace {

using ImagePtr = std::unique_ptr<Exiv2::Image>;

ImagePtr openImage(const QString& path) {
    // 0.27 hands out an auto_ptr; own it at once.
    return ImagePtr(Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString()).release());
}

void setError(QString* error, const QString& text) {
    if (error) *error = text;
}

bool readFile(const QString& path, QByteArray& bytes, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read \"%1\": %2").arg(path, f.errorString()));
        return false;
    }
    bytes = f.readAll();
    if (f.error() != QFileDevice::NoError || bytes.isEmpty()) {
        setError(error, QStringLiteral("Cannot read \"%1\": %2").arg(path, f.errorString()));
        return false;
    }
    return true;
}

// bytes as an exiv2 image held in memory, its metadata read; exiv2 reads the bytes in place, so
// they must outlive the image. Null when exiv2 knows no such format. Under lockExiv2().
ImagePtr openBytes(const QByteArray& bytes) {
    ImagePtr image(
        Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()))
            .release());
    if (image) image->readMetadata();
    return image;
}

// The in-memory image's bytes after exiv2 wrote into it, copied once from exiv2's own buffer;
// empty (with *error) when unreadable.
QByteArray readAll(Exiv2::Image& image, const QString& name, QString* error) {
    Exiv2::BasicIo& io = image.io();
    if (io.open() != 0) {
        setError(error, QStringLiteral("Cannot write the metadata of \"%1\".").arg(name));
        return {};
    }
    const long size = io.size();
    const Exiv2::byte* data = size > 0 ? io.mmap(false) : nullptr;
    QByteArray out;
    if (data) out = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    io.munmap();
    io.close();
    if (out.isEmpty()) setError(error, QStringLiteral("Cannot write the metadata of \"%1\".").arg(name));
    return out;
}

// bytes written over path, every write checked.
bool writeChecked(const QByteArray& bytes, const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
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

// The eXIf chunk (PNG's standard place for Exif: browsers, vips and exiftool read it) put before
// the image data, where readers look for it.
QByteArray withExifChunk(const QByteArray& png, const Exiv2::Blob& tiff) {
    QByteArray chunk;
    const QByteArray body =
        QByteArray("eXIf") + QByteArray(reinterpret_cast<const char*>(tiff.data()), qsizetype(tiff.size()));
    const auto put32 = [&chunk](quint32 v) {
        chunk.append(char(v >> 24))
            .append(char((v >> 16) & 0xFF))
            .append(char((v >> 8) & 0xFF))
            .append(char(v & 0xFF));
    };
    put32(quint32(tiff.size()));
    chunk.append(body);
    put32(quint32(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    qsizetype p = 8;
    while (p + 8 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + p);
        if (png.mid(p + 4, 4) == "IDAT") return png.left(p) + chunk + png.mid(p);
        p += 12 + qsizetype(length);
    }
    return png;
}

// The number of colour components a JPEG's frame header states; 3 when none is found.
int jpegComponents(const QByteArray& jpeg) {
    qsizetype p = 2;
    while (p + 10 <= jpeg.size() && quint8(jpeg[p]) == 0xFF) {
        const quint8 marker = quint8(jpeg[p + 1]);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return quint8(jpeg[p + 9]);
        p += 2 + qFromBigEndian<quint16>(jpeg.constData() + p + 2);
    }
    return 3;
}

QByteArray photoshopRecords(const QString& path, const Exiv2::Image& image) {
    const std::string mime = image.mimeType();
    if (mime == "image/jpeg") return ::imaging::detail::photoshop::fromJpeg(path);
    if (mime == "image/x-photoshop") return ::imaging::detail::photoshop::fromPsd(path);
    // TIFF keeps them in IFD0's tag 34377.
    auto it = image.exifData().findKey(Exiv2::ExifKey("Exif.Image.ImageResources"));
    if (it == image.exifData().end() || it->size() <= 0) return {};
    QByteArray out(qsizetype(it->size()), Qt::Uninitialized);
    it->copy(reinterpret_cast<Exiv2::byte*>(out.data()), image.byteOrder());
    return out;
}

// The groups read from exif and iptc, added to props; a copy of them is kept with stored, for the
// writer to tell what the steps changed.
void addGroups(const Exiv2::ExifData& exif, const Exiv2::IptcData& iptc, Dictionary& props,
               ImageMetadata::Data* stored) {
    Dictionary groups;
    detail::exifToGroups(exif, groups);
    detail::iptcToGroups(iptc, groups);
    for (const QString& key : groups.keys())
        props.setValue(key, groups.value(key));
    if (stored) stored->groups = groups.deepCopy();
}

} // namespace

bool readInto(const QString& path, Dictionary& props, QString* error) {
    return readInto(path, props, nullptr, error);
}

bool readInto(const QString& path, Dictionary& props, ImageMetadata* stored, QString* error) {
    ensureVips();
    try {
        const auto lock = ::imaging::detail::lockExiv2();
        ImagePtr image = openImage(path);
        if (!image) {
            setError(error, QStringLiteral("No metadata reader for \"%1\".").arg(path));
            return false;
        }
        image->readMetadata();
        ImageMetadata::Data* d = stored ? &stored->data() : nullptr;
        addGroups(image->exifData(), image->iptcData(), props, d);
        if (d) {
            d->exif = image->exifData();
            d->iptc = image->iptcData();
            d->xmp = image->xmpData();
            if (image->byteOrder() != Exiv2::invalidByteOrder) d->byteOrder = image->byteOrder();
            d->photoshop = photoshopRecords(path, *image);
        }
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

bool write(const QString& path, const QString& typeIdentifier, const Dictionary& props, QString* error) {
    return write(path, typeIdentifier, props, ImageMetadata(), error);
}

bool write(const QString& path, const QString& typeIdentifier, const Dictionary& props,
           const ImageMetadata& source, QString* error) {
    const bool jpeg = typeIdentifier == Type::JPEG, png = typeIdentifier == Type::PNG,
               tiff = typeIdentifier == Type::TIFF, psd = typeIdentifier == Type::PSD;
    if (!jpeg && !png && !tiff && !psd && typeIdentifier != Type::JPEG2000) return true;
    // exiv2 rewrites a file in place without reporting a failed write (a full disk leaves a
    // cut-off file it calls done): it works in memory, and the bytes are written checked.
    QByteArray bytes;
    if (!readFile(path, bytes, error)) return false;
    return writeInMemory(bytes, typeIdentifier, props, source, path, error) &&
           writeChecked(bytes, path, error);
}

bool writeInMemory(QByteArray& file, const QString& typeIdentifier, const Dictionary& props,
                   const ImageMetadata& source, const QString& name, QString* error) {
    const bool jpeg = typeIdentifier == Type::JPEG, png = typeIdentifier == Type::PNG,
               tiff = typeIdentifier == Type::TIFF, psd = typeIdentifier == Type::PSD;
    if (!jpeg && !png && !tiff && !psd && typeIdentifier != Type::JPEG2000) return true;
    ensureVips();
    try {
        QByteArray& bytes = file;
        QByteArray out;
        {
            const auto lock = ::imaging::detail::lockExiv2();
            ImagePtr image = openBytes(bytes);
            if (!image) {
                setError(error, QStringLiteral("No metadata writer for \"%1\".").arg(name));
                return false;
            }
            const ::imaging::detail::OutputDensity density = ::imaging::detail::outputDensity(&props);
            detail::OutputFacts facts{typeIdentifier, image->pixelWidth(), image->pixelHeight(), density.x,
                                      density.y};
            if (jpeg) {
                facts.components = jpegComponents(bytes);
                const Exiv2::DataBuf* icc = image->iccProfile();
                facts.sRGB = !icc || icc->size_ <= 0 ||
                             ::imaging::detail::isSRgbProfile(QByteArray(
                                 reinterpret_cast<const char*>(icc->pData_), qsizetype(icc->size_)));
            }
            const detail::Merged m = detail::merge(props, source.data(), facts);
            // Photoshop's records go in first: exiv2 keeps them and puts the IPTC record among them.
            if (!m.photoshop.isEmpty()) {
                auto with = jpeg ? ::imaging::detail::photoshop::intoJpeg(bytes, m.photoshop)
                                 : ::imaging::detail::photoshop::intoPsd(bytes, m.photoshop);
                if (with) {
                    image.reset();
                    bytes = *with;
                    image = openBytes(bytes);
                    if (!image) throw Exiv2::Error(Exiv2::kerFileOpenFailed);
                }
            }
            // exiv2 0.27 puts a PNG's Exif into a text chunk few readers know: it goes in eXIf below.
            image->setExifData(png ? Exiv2::ExifData() : m.exif);
            image->setIptcData(m.iptc);
            image->setXmpData(m.xmp);
            if (!tiff) image->setByteOrder(m.byteOrder); // a TIFF keeps the byte order of its pixels
            image->writeMetadata();

            out = readAll(*image, name, error);
            if (out.isEmpty()) return false;
            if (png && !m.exif.empty()) {
                Exiv2::Blob exif;
                Exiv2::ExifParser::encode(exif, m.byteOrder, m.exif);
                out = withExifChunk(out, exif);
            }
        }
        file = std::move(out);
        return true;
    } catch (const Exiv2::AnyError& e) {
        setError(error, QStringLiteral("Cannot write the metadata of \"%1\": %2")
                            .arg(name, QString::fromStdString(e.what())));
        return false;
    } catch (const std::exception& e) {
        setError(
            error,
            QStringLiteral("Cannot write the metadata of \"%1\": %2").arg(name, QString::fromUtf8(e.what())));
        return false;
    }
}

namespace detail {

bool readExifBlock(const QByteArray& block, Dictionary& props) {
    return readBlocks(block, {}, props, nullptr);
}

bool readBlocks(const QByteArray& exifBlock, const QByteArray& xmpPacket, Dictionary& props,
                ImageMetadata* stored) {
    QByteArray tiff = exifBlock;
    // vips keeps the JPEG APP1 form, with its "Exif\0\0" marker in front of the TIFF header.
    if (tiff.startsWith(QByteArray("Exif\0\0", 6))) tiff.remove(0, 6);
    try {
        bool read = false;
        ImageMetadata::Data* d = stored ? &stored->data() : nullptr;
        if (tiff.size() >= 8) {
            Exiv2::ExifData exif;
            const Exiv2::ByteOrder order = Exiv2::ExifParser::decode(
                exif, reinterpret_cast<const Exiv2::byte*>(tiff.constData()), uint32_t(tiff.size()));
            addGroups(exif, d ? d->iptc : Exiv2::IptcData(), props, d);
            if (d) {
                d->exif = exif;
                if (order != Exiv2::invalidByteOrder) d->byteOrder = order;
            }
            read = true;
        }
        if (d && d->xmp.empty() && !xmpPacket.isEmpty()) {
            const auto lock = ::imaging::detail::lockExiv2();
            Exiv2::XmpData xmp;
            if (Exiv2::XmpParser::decode(xmp, xmpPacket.toStdString()) == 0) d->xmp = xmp;
        }
        return read;
    } catch (const Exiv2::AnyError&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace detail

} // namespace imaging::metadata
