// Icons and cursors: the largest image of the file. A PNG entry goes to vips' PNG loader; a
// bitmap entry, cut out as an icon file of its own, to ImageMagick's icon coder (which also
// applies its transparency mask), so neither reader meets the rest of the file.
#include "imaging/ExtraReaders_p.h"
#include "imaging/PropertyKeys.h"
#include "imaging/VipsLoad_p.h"

#include <QFile>

#include <QtEndian>

#include <Magick++.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace imaging::detail::icon {

namespace {

// Both sizes serve reading and writing: they locate entry i at 6 + i * 16 here, and decodeBitmap()
// lays out its one-image file with them, pixel data starting at 22.
constexpr int kHeaderSize = 6, kEntrySize = 16;
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// Takes any byte address, aligned or not; the caller must have made sure that two bytes are there.
quint16 le16(const char* p) {
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char* p) {
    return qFromLittleEndian<quint32>(p);
}

struct Entry {
    QByteArray dirEntry; // the 16 directory bytes
    // The offset counts from the start of the file, not from the end of the directory.
    quint32 size = 0, offset = 0;
    bool png = false;
    int width = 0, height = 0, bits = 0; // as the reader will decode it
};

// Holds just the entries whose own header could be read, so there may be fewer than the directory
// counts.
struct Directory {
    bool cursor = false;
    std::vector<Entry> entries;
};

// The directory is sane: every entry's data lies inside the file, after the directory.
bool directoryLooksSane(const QByteArray& head, qint64 fileSize, int* countOut) {
    if (head.size() < kHeaderSize + kEntrySize) return false;
    if (le16(head.constData()) != 0) return false;
    const int type = le16(head.constData() + 2), count = le16(head.constData() + 4);
    if ((type != 1 && type != 2) || count < 1) return false;
    // Three entries end at 6 + 3 * 16 = 54; an offset below that would point back into the
    // directory.
    const qint64 dirEnd = kHeaderSize + qint64(count) * kEntrySize;
    if (dirEnd > fileSize) return false;
    // The head may stop short of a long directory: 4096 bytes hold 255 whole entries. Those beyond
    // it go unchecked here, which is why readDirectory() passes the full directory.
    const int inHead = std::min<qint64>(count, (head.size() - kHeaderSize) / kEntrySize);
    for (int i = 0; i < inHead; ++i) {
        const char* e = head.constData() + kHeaderSize + i * kEntrySize;
        const quint32 size = le32(e + 8), offset = le32(e + 12);
        if (quint8(e[3]) != 0 && quint8(e[3]) != 255) return false; // reserved
        // The sum is made in 64 bits, since two large 32-bit values could wrap round to a small
        // one and pass.
        if (size < 12 || offset < dirEnd || qint64(offset) + size > fileSize) return false;
    }
    if (countOut) *countOut = count;
    return true;
}

// Reads the directory and what each entry's own header says of its image.
std::optional<Directory> readDirectory(const QString& path, QString* error) {
    const auto fail = [&](const QString& text) -> std::optional<Directory> {
        if (error) *error = text;
        return std::nullopt;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(f.errorString());
    const QByteArray head = f.read(kHeaderSize);
    if (head.size() != kHeaderSize) return fail(QStringLiteral("the icon directory is cut off"));
    const int count = le16(head.constData() + 4);
    // The count is a 16-bit value, so even a nonsense one asks for no more than 65535 * 16 bytes,
    // about 1 MB.
    const QByteArray dir = head + f.read(qint64(count) * kEntrySize);
    int checked = 0;
    // With the length confirmed as well, every counted entry has been checked and the slices below
    // are full 16-byte records.
    if (!directoryLooksSane(dir, f.size(), &checked) || dir.size() != kHeaderSize + count * kEntrySize)
        return fail(QStringLiteral("the icon directory is damaged"));
    Directory out;
    out.cursor = le16(head.constData() + 2) == 2;
    for (int i = 0; i < count; ++i) {
        Entry e;
        e.dirEntry = dir.mid(kHeaderSize + i * kEntrySize, kEntrySize);
        e.size = le32(e.dirEntry.constData() + 8);
        e.offset = le32(e.dirEntry.constData() + 12);
        if (!f.seek(e.offset)) continue;
        // 32 bytes reach all the fields used: a PNG's size, depth and colour type at 16 to 25, a
        // bitmap's bit count at 14.
        const QByteArray h = f.read(32);
        if (h.startsWith(kPngSignature) && h.size() >= 26 && h.mid(12, 4) == "IHDR") {
            e.png = true;
            e.width = int(qFromBigEndian<quint32>(h.constData() + 16));
            e.height = int(qFromBigEndian<quint32>(h.constData() + 20));
            // Samples per pixel, indexed by PNG colour type; 1 and 5 do not exist and give 0. An
            // 8-bit RGBA entry (type 6) counts as 8 * 4 = 32 bits, comparable with a 32-bit
            // bitmap.
            const int channels[] = {1, 0, 3, 1, 2, 0, 4};
            const int ct = quint8(h[25]);
            e.bits = quint8(h[24]) * (ct < 7 ? channels[ct] : 0);
        } else if (h.size() >= 16 && le32(h.constData()) >= 40) {
            // A bitmap: its size is the directory's (0 for 256), as the icon coder takes it.
            e.width = quint8(e.dirEntry[0]) ? quint8(e.dirEntry[0]) : 256;
            e.height = quint8(e.dirEntry[1]) ? quint8(e.dirEntry[1]) : 256;
            e.bits = le16(h.constData() + 14);
        }
        // An entry with neither kind of header still has zero sides and is dropped here, as is a
        // PNG whose side turns negative as an int.
        if (e.width > 0 && e.height > 0) out.entries.push_back(e);
    }
    if (out.entries.empty()) return fail(QStringLiteral("the icon holds no image that can be read"));
    return out;
}

// The largest image; of images equally large the deepest, of those the first.
const Entry& largest(const Directory& d) {
    // Needs at least one entry, which readDirectory() guarantees. The result points into d, so the
    // directory must outlive it.
    const Entry* best = &d.entries.front();
    for (const Entry& e : d.entries) {
        const qint64 area = qint64(e.width) * e.height, bestArea = qint64(best->width) * best->height;
        // Strict comparisons let the earlier entry keep its place on a full tie. 48 × 48 at 32
        // bits (area 2304) still loses to 256 × 256 at 8 bits (65536): depth counts only between
        // equal areas.
        if (area > bestArea || (area == bestArea && e.bits > best->bits)) best = &e;
    }
    return *best;
}

vips::VImage toRgba(vips::VImage im) {
    if (im.interpretation() != VIPS_INTERPRETATION_sRGB || im.format() != VIPS_FORMAT_UCHAR)
        im = im.colourspace(VIPS_INTERPRETATION_sRGB); // grey and 16-bit entries as 8-bit RGB
    // A PNG without transparency gets a fully opaque alpha band, matching the four bands header()
    // announces.
    if (!im.has_alpha()) im = im.bandjoin_const({255});
    return im;
}

std::optional<vips::VImage> decodePng(const QByteArray& data, QString* error) {
    VipsBlob* blob = vips_blob_copy(data.constData(), size_t(data.size()));
    std::optional<vips::VImage> out;
    try {
        vips::VImage im =
            vips::VImage::pngload_buffer(blob, vips::VImage::option()->set("fail_on", VIPS_FAIL_ON_ERROR));
        // vips decodes lazily; copying to memory runs the whole decode inside this try, so damaged
        // pixel data is reported here and the result no longer needs the blob.
        out = toRgba(im).copy_memory();
    } catch (const vips::VError& e) {
        // The exception carries its own text; clearing vips' shared error buffer keeps this
        // failure out of later messages.
        vips_error_clear();
        if (error) *error = QString::fromUtf8(e.what()).trimmed();
    }
    // Reached after success and failure alike, so the blob's reference is dropped on both paths.
    vips_area_unref(VIPS_AREA(blob));
    return out;
}

std::optional<vips::VImage> decodeBitmap(const Entry& e, const QByteArray& data, QString* error) {
    // An icon file holding this one image.
    QByteArray one(kHeaderSize, '\0');
    // Type 1 is written for a cursor's bitmap too, so the coder is handed an icon in either case.
    qToLittleEndian<quint16>(1, one.data() + 2);
    qToLittleEndian<quint16>(1, one.data() + 4);
    QByteArray entry = e.dirEntry;
    // The data now follows directly after the header and single entry, at 6 + 16 = 22, wherever it
    // lay in the source. The entry's size field stays valid because decode() passes exactly that
    // many bytes.
    qToLittleEndian<quint32>(kHeaderSize + kEntrySize, entry.data() + 12);
    // The directory check also lets 255 through in this reserved byte; the rebuilt file carries
    // the regular 0.
    if (quint8(entry[3]) != 0) entry[3] = 0;
    one += entry + data;
    try {
        Magick::Image image;
        // Warnings too: for a bitmap they mean missing or corrupt pixel data.
        image.quiet(false);
        image.read(Magick::Blob(one.constData(), size_t(one.size())), Magick::Geometry(), "ICO");
        const int w = int(image.columns()), h = int(image.rows());
        if (w < 1 || h < 1) {
            if (error) *error = QStringLiteral("the icon image is empty");
            return std::nullopt;
        }
        std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4);
        // Exports the pixels into the buffer, four bytes each, so 256 × 256 fills 262144 bytes; no
        // file is written.
        image.write(0, 0, size_t(w), size_t(h), "RGBA", Magick::CharPixel, rgba.data());
        return imageFromMemory(rgba.data(), rgba.size(), w, h, 4, VIPS_FORMAT_UCHAR,
                               VIPS_INTERPRETATION_sRGB);
    } catch (const std::exception& ex) {
        if (error) *error = QString::fromUtf8(ex.what()).trimmed();
    }
    return std::nullopt;
}

} // namespace

// A cheap test on the first bytes: it opens nothing and does not look at the images themselves.
bool looksLikeIcon(const QByteArray& head, qint64 fileSize) {
    return directoryLooksSane(head, fileSize, nullptr);
}

// Decodes no pixels. It picks its entry with the same largest() as decode(), so the size reported
// belongs to the image that decode() goes on to read.
std::optional<ExtraHeader> header(const QString& path, QString* error) {
    const std::optional<Directory> d = readDirectory(path, error);
    if (!d) return std::nullopt;
    const Entry& e = largest(*d);
    ExtraHeader h;
    h.type = d->cursor ? Type::CUR : Type::ICO;
    h.width = e.width;
    h.height = e.height;
    h.bands = 4;
    h.hasAlpha = true;
    return h;
}

std::optional<vips::VImage> decode(const QString& path, QString* error) {
    const std::optional<Directory> d = readDirectory(path, error);
    if (!d) return std::nullopt;
    const Entry& e = largest(*d);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(e.offset)) {
        if (error) *error = f.errorString();
        return std::nullopt;
    }
    // The directory check has bounded this size by the file's length, so a forged entry cannot ask
    // for more than the file holds.
    const QByteArray data = f.read(e.size);
    // Still possible if the file shrinks after its directory was read.
    if (data.size() != qsizetype(e.size)) {
        if (error) *error = QStringLiteral("the file ends before its image data");
        return std::nullopt;
    }
    return e.png ? decodePng(data, error) : decodeBitmap(e, data, error);
}

} // namespace imaging::detail::icon
