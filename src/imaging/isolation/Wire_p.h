#pragma once
// Internal: what the program and its decoder helper say to each other over a Unix socket. One
// request, then a header reply and, for pixels, a pixel reply whose bytes travel as a shared-memory
// file descriptor (never through the socket). Both ends are this build, so the layout is the
// host's own. Every frame is a 32-bit length and that many bytes; readers check every length.

#include "imaging/ExtraReaders_p.h"

#include <QByteArray>
#include <QString>

#include <vips/vips.h>

#include <cstdint>
#include <vector>

namespace imaging::detail::wire {

// Header: a vips header. Pixels: a vips header, then the pixels. ExtraHeader: what one of our
// own readers (ExtraReaders_p.h) reports before decoding. FindLoader: the loader vips' own search
// picks for the file (its nickname, empty when none).
enum class Mode : quint8 { Header = 1, Pixels = 2, ExtraHeader = 3, FindLoader = 4 };

struct Request {
    Mode mode = Mode::Header;
    qint32 page = 0;
    bool sequential = false;
    qint32 shrink = 1;
    qint32 reader = -1; // one of our own readers (ExtraReader), or -1 for vips' loader
    qint32 atLeastWidth = -1, atLeastHeight = -1;
    QByteArray loader; // vips nickname
    QByteArray path;   // absolute, in the file system's encoding
};

// A header field of a vips image that survives the trip: numbers, texts, blobs, number arrays.
struct Field {
    enum Kind : quint8 { Int = 1, Double = 2, String = 3, Blob = 4, IntArray = 5, DoubleArray = 6 };
    QByteArray name;
    Kind kind = Int;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;
    std::vector<int> ints;
    std::vector<double> reals;
};

struct Header {
    qint32 width = 0, height = 0, bands = 0;
    qint32 format = VIPS_FORMAT_UCHAR;
    qint32 interpretation = VIPS_INTERPRETATION_MULTIBAND;
    double xres = 1, yres = 1;
    qint32 xoffset = 0, yoffset = 0;
    std::vector<Field> fields;

    // Bytes of the uncoded pixels, or 0 when the header is not one of an uncoded image.
    quint64 pixelBytes() const;
    // Same pixel layout (size, bands, sample format).
    bool sameLayout(const Header& other) const;
};

struct Reply {
    bool ok = false;
    QString error;
    Header header;     // header replies
    quint64 bytes = 0; // pixel replies: the size of the shared memory
    ExtraHeader extra; // our own readers' header replies
    bool fallBack = false;
    QByteArray loader; // loader replies: a vips nickname, empty when no loader takes the file
};

QByteArray encodeRequest(const Request& r);
bool decodeRequest(const QByteArray& frame, Request* r);
QByteArray encodeHeaderReply(const Reply& r);
bool decodeHeaderReply(const QByteArray& frame, Reply* r);
QByteArray encodePixelReply(const Reply& r);
bool decodePixelReply(const QByteArray& frame, Reply* r);
QByteArray encodeExtraHeaderReply(const Reply& r);
bool decodeExtraHeaderReply(const QByteArray& frame, Reply* r);
QByteArray encodeLoaderReply(const Reply& r);
bool decodeLoaderReply(const QByteArray& frame, Reply* r);

// The header of an uncoded image, with every field of a kind that survives the trip.
Header headerOf(VipsImage* image);
// Sets the fields of header on image (whose layout was made from it).
void applyFields(VipsImage* image, const Header& header);

enum class Io { Ok, Closed, TimedOut, Failed };

// Sends one frame, with passFd (when >= 0) riding along. Never raises SIGPIPE.
bool sendFrame(int socket, const QByteArray& payload, int passFd = -1);
// Receives one frame by deadline (a steady-clock time in ms, or -1 for none). A descriptor that
// arrives with it is stored in *passedFd (close-on-exec) when that is given, else closed.
Io receiveFrame(int socket, QByteArray* payload, int* passedFd, qint64 deadlineMs);

// Milliseconds of the steady clock.
qint64 nowMs();

} // namespace imaging::detail::wire
