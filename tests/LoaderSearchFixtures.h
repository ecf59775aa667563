#pragma once

// Files on which vips 8.14's own loader search never returns: a gzip stream with more bytes after
// it (a download padded to its block, two archives joined, a file renamed by its user). The SVG
// loader's test reads on past the stream for ever, whatever the name; vipsheader spins on them.
// Beside them an SVG drawing cut off in its stream, which the SVG loader claims and then fails on.

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtEndian>

#include <vector>

namespace searchfixtures {

inline quint32 crc32(const QByteArray& data) {
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data) {
        c ^= quint8(byte);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// data as one gzip member, as gzip writes it.
inline QByteArray gzip(const QByteArray& data) {
    // qCompress: a 4-byte length, zlib's 2-byte header, the deflate stream, its 4-byte checksum.
    const QByteArray z = qCompress(data, 9);
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03", 10);
    out += z.mid(6, z.size() - 10);
    char tail[8];
    qToLittleEndian<quint32>(crc32(data), tail);
    qToLittleEndian<quint32>(quint32(data.size()), tail + 4);
    out += QByteArray(tail, 8);
    return out;
}

inline QByteArray drawing(int seed) {
    return QByteArrayLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"240\" height=\"160\">\n"
               "  <title>Floor plan</title>\n"
               "  <rect x=\"8\" y=\"8\" width=\"224\" height=\"144\" fill=\"#f4efe6\" stroke=\"#333\"/>\n"
               "  <circle cx=\"") +
           QByteArray::number(60 + seed) + "\" cy=\"80\" r=\"30\" fill=\"#3a7\"/>\n</svg>\n";
}

struct Fixture {
    QString name;
    QByteArray bytes;
    bool searchHangs; // false: the search names the SVG loader, which then fails
};

inline std::vector<Fixture> fixtures() {
    const QByteArray json = R"({"album":"Trip","photos":["IMG_0001.JPG","IMG_0002.JPG"]})";
    const QByteArray whole = gzip(drawing(4));
    return {
        {QStringLiteral("plan.svgz"), gzip(drawing(1)) + QByteArray(300, '\0'), true},
        {QStringLiteral("plans.gz"), gzip(drawing(2)) + gzip(drawing(3)), true},
        {QStringLiteral("IMG_0003.jpg"), gzip(json) + "XYZ", true},
        {QStringLiteral("download"), gzip(json) + QByteArray(64, '\0'), true},
        // Cut two thirds in: past the "<svg" the SVG loader's test looks for.
        {QStringLiteral("cut.svgz"), whole.left(whole.size() * 2 / 3), false},
    };
}

// Writes every fixture into folder; their paths, in the order of fixtures().
inline QStringList writeAll(const QString& folder) {
    QDir().mkpath(folder);
    QStringList paths;
    for (const Fixture& f : fixtures()) {
        paths << QDir(folder).filePath(f.name);
        if (!testfiles::writeAll(paths.last(), f.bytes)) return {};
    }
    return paths;
}

} // namespace searchfixtures
