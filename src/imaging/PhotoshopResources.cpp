/*
 * Reads, filters and writes Photoshop resource records. fromJpeg() and fromPsd() pull the raw
 * block out of a file, forOutput() drops or rewrites records for a new file, and intoJpeg() and
 * intoPsd() splice the result into encoded bytes. parse() and serialise() convert between a block
 * and Record values, and the filtering and PSD merging are built on them. Lengths read from the
 * data are checked against the bytes available before they are used to take a record or section.
 */
#include "imaging/PhotoshopResources_p.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <set>

namespace imaging::detail::photoshop {

namespace {

// Far beyond any real resource block (paths and previews included), short of what a damaged
// length field could make us read.
constexpr qint64 kMaxBlock = 64 * 1024 * 1024;
// The length is given explicitly because the terminating zero is part of the header.
const QByteArray kJpegHeader("Photoshop 3.0\0", 14);

quint16 be16(const char* p) {
    return qFromBigEndian<quint16>(p);
}
quint32 be32(const char* p) {
    return qFromBigEndian<quint32>(p);
}
void put16(QByteArray& out, quint16 v) {
    out.append(char(v >> 8)).append(char(v & 0xFF));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v >> 16));
    put16(out, quint16(v & 0xFFFF));
}

bool knownSignature(const QByteArray& s) {
    return s == "8BIM" || s == "MeSa" || s == "AgHg" || s == "PHUT" || s == "DCSR";
}

// Records about the source file itself: its thumbnails, its colour profile, its channels, layers
// and colour table, and the copies of Exif, XMP and IPTC, which are written from their own data.
const std::set<quint16>& notCopied() {
    static const std::set<quint16> ids = {0x03EE, 0x03EF,      0x0400, 0x0402, kIptc,  0x0409, 0x040C,
                                          0x040F, 0x0415,      0x0416, 0x0417, 0x041D, 0x0422, 0x0423,
                                          0x0424, kIptcDigest, 0x042D, 0x0430, 0x0435};
    return ids;
}

// Fixed 16.16 pixels per inch, as the resolution record stores them.
void putFixed(QByteArray& data, qsizetype at, double dpi) {
    // The clamp keeps the result at 1 or more and within 32 bits: 300 dpi becomes 300 * 65536 =
    // 19660800, or 0x012C0000.
    const quint32 v = quint32(std::lround(std::clamp(dpi, 1.0 / 65536.0, 32767.0) * 65536.0));
    data[at] = char(v >> 24);
    data[at + 1] = char((v >> 16) & 0xFF);
    data[at + 2] = char((v >> 8) & 0xFF);
    data[at + 3] = char(v & 0xFF);
}

} // namespace

std::vector<Record> parse(const QByteArray& block) {
    std::vector<Record> out;
    const char* b = block.constData();
    const qsizetype n = block.size();
    qsizetype p = 0;
    // Twelve bytes is the smallest record: signature 4, id 2, empty padded name 2, data size 4.
    while (p + 12 <= n) {
        Record r;
        r.signature = block.mid(p, 4);
        if (!knownSignature(r.signature)) break;
        r.id = be16(b + p + 4);
        qsizetype q = p + 6;
        const int nameLength = quint8(b[q]);
        // The length byte counts towards the padding: a 3-character name takes 4 bytes, a
        // 4-character name takes 6.
        const qsizetype nameField = (1 + nameLength + 1) / 2 * 2; // padded to even
        if (q + nameField + 4 > n) break;
        r.name = block.mid(q + 1, nameLength);
        q += nameField;
        const quint32 size = be32(b + q);
        q += 4;
        // Compared in 64 bits against what is left, so a huge size cannot wrap round and pass.
        if (qint64(size) > n - q) break;
        r.data = block.mid(q, size);
        out.push_back(std::move(r));
        // Data of odd size is followed by one pad byte that the size does not count. If it is
        // missing at the very end, the loop just stops.
        p = q + size + (size % 2);
    }
    return out;
}

QByteArray serialise(const std::vector<Record>& records) {
    QByteArray out;
    for (const Record& r : records) {
        out.append(r.signature.left(4).leftJustified(4, ' '));
        put16(out, r.id);
        // The name's length is stored in one byte, so 255 is the longest that can be written.
        const QByteArray name = r.name.left(255);
        out.append(char(name.size())).append(name);
        if ((name.size() + 1) % 2) out.append('\0');
        put32(out, quint32(r.data.size()));
        out.append(r.data);
        if (r.data.size() % 2) out.append('\0');
    }
    return out;
}

QByteArray fromJpeg(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.read(2) != QByteArray("\xFF\xD8", 2)) return {};
    QByteArray block;
    // The count bounds the work on a damaged file. Leaving the loop keeps whatever was gathered so
    // far.
    for (int segments = 0; segments < 1024; ++segments) {
        char c = 0;
        if (!f.getChar(&c) || quint8(c) != 0xFF) break;
        do {
            if (!f.getChar(&c)) return block;
        } while (quint8(c) == 0xFF); // fill bytes
        const quint8 marker = quint8(c);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue; // no length
        if (marker == 0xDA || marker == 0xD9) break;                        // image data, end
        const QByteArray l = f.read(2);
        if (l.size() != 2 || be16(l.constData()) < 2) break;
        // The stored length includes its own two bytes.
        const qint64 length = be16(l.constData()) - 2;
        if (marker == 0xED) {
            const QByteArray payload = f.read(length);
            if (payload.size() != length) break;
            // Payloads are joined without their headers because a record may run on from one
            // segment into the next, as intoJpeg() writes them.
            if (payload.startsWith(kJpegHeader) && block.size() + payload.size() <= kMaxBlock)
                block.append(payload.mid(kJpegHeader.size()));
        } else if (!f.seek(f.pos() + length)) {
            break;
        }
    }
    return block;
}

QByteArray fromPsd(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray header = f.read(26);
    if (header.size() != 26 || !header.startsWith("8BPS")) return {};
    QByteArray l = f.read(4); // colour mode data
    // The colour data's length varies, so it has to be skipped to reach the length of the
    // resources section.
    if (l.size() != 4 || !f.seek(f.pos() + be32(l.constData()))) return {};
    l = f.read(4);
    if (l.size() != 4) return {};
    const qint64 length = be32(l.constData());
    if (length > kMaxBlock || length > f.size() - f.pos()) return {};
    return f.read(length);
}

QByteArray forOutput(const QByteArray& source, const QByteArray& iim, double dpiX, double dpiY) {
    std::vector<Record> out;
    bool digest = false;
    for (Record& r : parse(source)) {
        // Noted before the filter below, which always drops the old digest.
        if (r.id == kIptcDigest) digest = true;
        if (notCopied().count(r.id)) continue;
        if (r.id == kResolutionInfo) {
            // Both densities must fit: they are written at bytes 0 to 3 and 8 to 11. A shorter
            // record is left out.
            if (r.data.size() < 16) continue;
            // The display units stay; the densities are the output's.
            putFixed(r.data, 0, dpiX);
            putFixed(r.data, 8, dpiY);
        }
        out.push_back(std::move(r));
    }
    // Photoshop compares the digest with the IPTC data to see whether another program changed it.
    if (digest && !iim.isEmpty())
        out.push_back({"8BIM", kIptcDigest, {}, QCryptographicHash::hash(iim, QCryptographicHash::Md5)});
    return serialise(out);
}

std::optional<QByteArray> intoJpeg(const QByteArray& jpeg, const QByteArray& records) {
    if (!jpeg.startsWith("\xFF\xD8")) return std::nullopt;
    if (records.isEmpty()) return jpeg;
    qsizetype p = 2;
    // Stops at the first marker outside 0xE0 to 0xEF, so the new segments follow the existing APPn
    // ones.
    while (p + 4 <= jpeg.size() && quint8(jpeg[p]) == 0xFF && quint8(jpeg[p + 1]) >= 0xE0 &&
           quint8(jpeg[p + 1]) <= 0xEF) {
        const quint16 length = be16(jpeg.constData() + p + 2);
        if (length < 2) return std::nullopt;
        p += 2 + length;
    }
    // The last segment may claim more bytes than the file has.
    if (p > jpeg.size()) return std::nullopt;
    // A segment holds at most 65533 bytes after its length; longer blocks run on in the next.
    constexpr qsizetype kChunk = 65533 - 14;
    QByteArray segments;
    for (qsizetype at = 0; at < records.size(); at += kChunk) {
        const QByteArray part = records.mid(at, kChunk);
        segments.append(char(0xFF)).append(char(0xED));
        // A full chunk gives 65519 + 14 + 2 = 65535, the largest length 16 bits can hold. A 70000
        // byte block is split into 65519 and 4481.
        put16(segments, quint16(part.size() + kJpegHeader.size() + 2));
        segments.append(kJpegHeader).append(part);
    }
    return jpeg.left(p) + segments + jpeg.mid(p);
}

std::optional<QByteArray> intoPsd(const QByteArray& psd, const QByteArray& records) {
    // 34 bytes cover the 26 byte header and two length fields, the least a file with empty
    // sections needs.
    if (psd.size() < 34 || !psd.startsWith("8BPS")) return std::nullopt;
    const qint64 colourData = be32(psd.constData() + 26);
    const qint64 at = 30 + colourData; // the resources section's length
    if (at + 4 > psd.size()) return std::nullopt;
    const qint64 length = be32(psd.constData() + at);
    if (at + 4 + length > psd.size()) return std::nullopt;
    // The file's own records win over added ones with the same id.
    std::set<quint16> present;
    for (const Record& r : parse(psd.mid(at + 4, length)))
        present.insert(r.id);
    std::vector<Record> added;
    for (Record& r : parse(records))
        if (!present.count(r.id)) added.push_back(std::move(r));
    if (added.empty()) return psd;
    const QByteArray extra = serialise(added);
    QByteArray out = psd.left(at);
    // The section length must grow with the added records, or a reader would take them for the
    // next section.
    put32(out, quint32(length + extra.size()));
    out.append(psd.mid(at + 4, length)).append(extra).append(psd.mid(at + 4 + length));
    return out;
}

} // namespace imaging::detail::photoshop
