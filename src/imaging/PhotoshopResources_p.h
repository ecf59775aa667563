#pragma once
// Internal: Photoshop's image resource records ("8BIM" blocks: resolution, paths, copyright
// flag, URL, IPTC, ...), as JPEG (APP13 "Photoshop 3.0" segments) and PSD (the image resources
// section) files carry them. Pure functions on bytes and bounded file reads; never throw.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace imaging::detail::photoshop {

constexpr quint16 kResolutionInfo = 0x03ED;
constexpr quint16 kIptc = 0x0404;
constexpr quint16 kIptcDigest = 0x0425;

struct Record {
    QByteArray signature = "8BIM";
    quint16 id = 0;
    QByteArray name; // the Pascal name's characters
    QByteArray data;
};

// The records of a resource block; parsing stops at the first malformed record.
std::vector<Record> parse(const QByteArray& block);
QByteArray serialise(const std::vector<Record>& records);

// The records a file carries: a JPEG's APP13 "Photoshop 3.0" segments joined, a PSD's image
// resources section. Empty when there are none or the file is neither.
QByteArray fromJpeg(const QString& path);
QByteArray fromPsd(const QString& path);

// The source's records as an output carries them: those describing the source's own file
// (thumbnails, colour profile, channels and layers, the Exif/XMP/IPTC copies written separately)
// are left out; the resolution states the output's density; the IPTC digest is made anew for
// the IPTC data written (iim, empty when none), or left out.
QByteArray forOutput(const QByteArray& source, const QByteArray& iim, double dpiX, double dpiY);

// The records added to an encoded file: as APP13 segments after a JPEG's APPn segments; into a
// PSD's resources section, leaving out ids the file has already. std::nullopt when the file is
// not laid out as expected.
std::optional<QByteArray> intoJpeg(const QByteArray& jpeg, const QByteArray& records);
std::optional<QByteArray> intoPsd(const QByteArray& psd, const QByteArray& records);

} // namespace imaging::detail::photoshop
