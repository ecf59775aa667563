/*
 * Turns requests and replies into byte frames and back, and moves those frames over a stream
 * socket together with an optional file descriptor. Each encoder writes magic and version, then
 * the status if it is a reply, then the members in a fixed order; its decoder reads them in that
 * same order, so the two have to change together. Decoders read straight through, because Reader
 * remembers a failure, and judge the result at the end. headerOf and applyFields carry metadata
 * between a vips image and a Header.
 */
#include "imaging/isolation/Wire_p.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace imaging::detail::wire {

namespace {

constexpr quint32 kMagic = 0x56444543; // "VDEC"
// getStart accepts only an equal number, so raising it when the layout changes makes a mismatched
// peer fail at the start of a frame instead of misreading later members.
constexpr quint32 kVersion = 3;
// Headers carry profiles and metadata blocks: generous, but a broken peer cannot make us
// allocate without bound.
constexpr quint32 kMaxFrame = 256u << 20;
// Separate from the frame limit, since a field can take as little as 10 bytes in the frame but a
// whole Field object in memory.
constexpr quint32 kMaxFields = 4096;

class Writer {
public:
    // Copies the raw bytes in host order, so T must be trivially copyable and have the width that
    // the matching get() names. Callers cast bools, enums and container sizes to a fixed-width
    // type first.
    template <typename T> void put(T v) { buf_.append(reinterpret_cast<const char*>(&v), sizeof v); }
    // A 32-bit count, then the data: "abc" takes 7 bytes and an empty array takes 4.
    void bytes(const QByteArray& b) {
        put(quint32(b.size()));
        buf_.append(b);
    }
    // Moves the buffer out, so it is the last call made on a Writer.
    QByteArray take() { return std::move(buf_); }

private:
    QByteArray buf_;
};

// A cursor over one frame. The first read that does not fit clears ok_, and from then on reads
// return zero or empty values without moving pos_, so callers can put off the check until a value
// matters.
class Reader {
public:
    explicit Reader(const QByteArray& b) : buf_(b) {}
    template <typename T> T get() {
        T v{};
        // Compares with the bytes left instead of adding to pos_, so pos_ never passes the end.
        // With 3 bytes left, a quint32 read fails and consumes nothing.
        if (!ok_ || buf_.size() - pos_ < qsizetype(sizeof v)) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, buf_.constData() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }
    QByteArray bytes() {
        const quint32 n = get<quint32>();
        // The count comes from the peer. Without this test mid() would quietly return fewer bytes
        // than announced and pos_ would run past the end.
        if (!ok_ || quint64(buf_.size() - pos_) < n) {
            ok_ = false;
            return {};
        }
        QByteArray b = buf_.mid(pos_, n);
        pos_ += n;
        return b;
    }
    bool ok() const { return ok_; }
    // Stricter than ok(): bytes left over after the last member also make the frame invalid.
    bool done() const { return ok_ && pos_ == buf_.size(); }

private:
    // A reference, so the frame has to outlive the Reader.
    const QByteArray& buf_;
    qsizetype pos_ = 0;
    bool ok_ = true;
};

void putHeader(Writer& w, const Header& h) {
    w.put(h.width);
    w.put(h.height);
    w.put(h.bands);
    w.put(h.format);
    w.put(h.interpretation);
    w.put(h.xres);
    w.put(h.yres);
    w.put(h.xoffset);
    w.put(h.yoffset);
    w.put(quint32(h.fields.size()));
    for (const Field& f : h.fields) {
        w.bytes(f.name);
        // The kind goes ahead of the value because getHeader chooses what to read next from it. An
        // Int field named "n" takes 5 bytes of name, 1 of kind and 8 of value.
        w.put(quint8(f.kind));
        switch (f.kind) {
        case Field::Int:
            w.put(f.integer);
            break;
        case Field::Double:
            w.put(f.real);
            break;
        case Field::String:
        case Field::Blob:
            w.bytes(f.bytes);
            break;
        case Field::IntArray:
            w.put(quint32(f.ints.size()));
            for (int v : f.ints)
                w.put(qint32(v));
            break;
        case Field::DoubleArray:
            w.put(quint32(f.reals.size()));
            for (double v : f.reals)
                w.put(v);
            break;
        }
    }
}

bool getHeader(Reader& r, Header* h) {
    h->width = r.get<qint32>();
    h->height = r.get<qint32>();
    h->bands = r.get<qint32>();
    h->format = r.get<qint32>();
    h->interpretation = r.get<qint32>();
    h->xres = r.get<double>();
    h->yres = r.get<double>();
    h->xoffset = r.get<qint32>();
    h->yoffset = r.get<qint32>();
    const quint32 n = r.get<quint32>();
    // The count is tested before the loop, so an oversized one is refused before a single field is
    // built.
    if (!r.ok() || n > kMaxFields) return false;
    h->fields.clear();
    for (quint32 i = 0; i < n && r.ok(); ++i) {
        Field f;
        f.name = r.bytes();
        // The byte may hold a value outside the enum; the switch's default case turns those away.
        f.kind = Field::Kind(r.get<quint8>());
        switch (f.kind) {
        case Field::Int:
            f.integer = r.get<qint64>();
            break;
        case Field::Double:
            f.real = r.get<double>();
            break;
        case Field::String:
        case Field::Blob:
            f.bytes = r.bytes();
            break;
        case Field::IntArray: {
            const quint32 count = r.get<quint32>();
            // More four-byte values than this could not fit in a frame. A smaller false count is
            // harmless too: the loop ends at the first short read, having added at most one zero
            // value beyond those present.
            if (count > kMaxFrame / 4) return false;
            for (quint32 k = 0; k < count && r.ok(); ++k)
                f.ints.push_back(r.get<qint32>());
            break;
        }
        case Field::DoubleArray: {
            const quint32 count = r.get<quint32>();
            if (count > kMaxFrame / 8) return false;
            for (quint32 k = 0; k < count && r.ok(); ++k)
                f.reals.push_back(r.get<double>());
            break;
        }
        default:
            return false;
        }
        if (f.name.isEmpty()) return false;
        h->fields.push_back(std::move(f));
    }
    // A true result promises positive width, height and bands and a format that vips knows, which
    // is what pixelBytes needs to return a size other than its 0 for "not an image".
    return r.ok() && h->width > 0 && h->height > 0 && h->bands > 0 && h->format >= 0 &&
           h->format < VIPS_FORMAT_LAST;
}

void putStart(Writer& w) {
    w.put(kMagic);
    w.put(kVersion);
}

bool getStart(Reader& r) {
    return r.get<quint32>() == kMagic && r.get<quint32>() == kVersion && r.ok();
}

void putStatus(Writer& w, const Reply& r) {
    w.put(quint8(r.ok ? 1 : 0));
    w.bytes(r.error.toUtf8());
}

bool getStatus(Reader& rd, Reply* r) {
    // Just the value 1 means success. A truncated frame yields 0 here, so it cannot pass for a
    // good reply.
    r->ok = rd.get<quint8>() == 1;
    r->error = QString::fromUtf8(rd.bytes());
    return rd.ok();
}

// vips' own header members: the layout travels in Header's members, not as fields.
bool isLayoutField(const char* name) {
    // Three of these, coding, filename and mode, have no member in Header and so do not travel at
    // all.
    static const char* const names[] = {"width", "height", "bands",   "format",  "coding",   "interpretation",
                                        "xres",  "yres",   "xoffset", "yoffset", "filename", "mode"};
    for (const char* n : names)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

// Callback for vips_image_map, with the vector to fill in a. It returns null in every case,
// because any other value would stop the walk before the remaining fields.
void* collectField(VipsImage*, const char* name, GValue* value, void* a) {
    if (isLayoutField(name)) return nullptr;
    auto* fields = static_cast<std::vector<Field>*>(a);
    Field f;
    f.name = name;
    const GType type = G_VALUE_TYPE(value);
    if (type == G_TYPE_INT) {
        f.kind = Field::Int;
        f.integer = g_value_get_int(value);
    } else if (type == G_TYPE_DOUBLE) {
        f.kind = Field::Double;
        f.real = g_value_get_double(value);
    } else if (type == G_TYPE_STRING) {
        f.kind = Field::String;
        const char* s = g_value_get_string(value);
        f.bytes = QByteArray(s ? s : "");
    } else if (type == VIPS_TYPE_REF_STRING) {
        // vips keeps its own string metadata in this type, apart from plain G_TYPE_STRING. Both
        // become String, so the receiver sees no difference.
        f.kind = Field::String;
        size_t len = 0;
        const char* s = vips_value_get_ref_string(value, &len);
        f.bytes = QByteArray(s ? s : "", s ? qsizetype(len) : 0);
    } else if (type == VIPS_TYPE_BLOB) {
        f.kind = Field::Blob;
        size_t len = 0;
        const void* data = vips_value_get_blob(value, &len);
        if (data) f.bytes = QByteArray(static_cast<const char*>(data), qsizetype(len));
    } else if (type == VIPS_TYPE_ARRAY_INT) {
        f.kind = Field::IntArray;
        int n = 0;
        const int* v = vips_value_get_array_int(value, &n);
        if (v) f.ints.assign(v, v + n);
    } else if (type == VIPS_TYPE_ARRAY_DOUBLE) {
        f.kind = Field::DoubleArray;
        int n = 0;
        const double* v = vips_value_get_array_double(value, &n);
        if (v) f.reals.assign(v, v + n);
    } else {
        return nullptr; // images and other objects stay behind
    }
    fields->push_back(std::move(f));
    return nullptr;
}

} // namespace

quint64 Header::pixelBytes() const {
    if (width <= 0 || height <= 0 || bands <= 0 || format < 0 || format >= VIPS_FORMAT_LAST) return 0;
    // Each factor is widened before multiplying: 50000 x 50000 is already too much for a signed
    // 32-bit product. A 100 x 50 image with 3 ushort bands gives 100 * 50 * 3 * 2 = 30000.
    return quint64(width) * quint64(height) * quint64(bands) * vips_format_sizeof(VipsBandFormat(format));
}

bool Header::sameLayout(const Header& o) const {
    // Interpretation, resolution, offsets and fields are left out, as they do not change how the
    // pixel bytes are arranged.
    return width == o.width && height == o.height && bands == o.bands && format == o.format;
}

QByteArray encodeRequest(const Request& r) {
    Writer w;
    putStart(w);
    w.put(quint8(r.mode));
    w.put(r.page);
    w.put(quint8(r.sequential));
    w.put(r.shrink);
    w.put(r.reader);
    w.put(r.atLeastWidth);
    w.put(r.atLeastHeight);
    w.bytes(r.loader);
    w.bytes(r.path);
    return w.take();
}

bool decodeRequest(const QByteArray& frame, Request* r) {
    Reader rd(frame);
    if (!getStart(rd)) return false;
    // The raw byte is kept for the range test at the end. The members of r are filled before
    // anything is judged, so they mean something only when this returns true.
    const quint8 mode = rd.get<quint8>();
    r->mode = Mode(mode);
    r->page = rd.get<qint32>();
    r->sequential = rd.get<quint8>() != 0;
    r->shrink = rd.get<qint32>();
    r->reader = rd.get<qint32>();
    r->atLeastWidth = rd.get<qint32>();
    r->atLeastHeight = rd.get<qint32>();
    r->loader = rd.bytes();
    r->path = rd.bytes();
    return rd.done() && mode >= quint8(Mode::Header) && mode <= quint8(Mode::FindLoader) &&
           !r->path.isEmpty();
}

QByteArray encodeHeaderReply(const Reply& r) {
    Writer w;
    putStart(w);
    putStatus(w, r);
    // A failed reply ends after its error text. The decoder skips the header under the same
    // condition, so done() holds in both cases.
    if (r.ok) putHeader(w, r.header);
    return w.take();
}

bool decodeHeaderReply(const QByteArray& frame, Reply* r) {
    Reader rd(frame);
    if (!getStart(rd) || !getStatus(rd, r)) return false;
    if (r->ok && !getHeader(rd, &r->header)) return false;
    return rd.done();
}

QByteArray encodePixelReply(const Reply& r) {
    Writer w;
    putStart(w);
    putStatus(w, r);
    // Written for failures as well, and the decoder reads it without looking at ok.
    w.put(quint64(r.bytes));
    return w.take();
}

bool decodePixelReply(const QByteArray& frame, Reply* r) {
    Reader rd(frame);
    if (!getStart(rd) || !getStatus(rd, r)) return false;
    r->bytes = rd.get<quint64>();
    return rd.done();
}

QByteArray encodeExtraHeaderReply(const Reply& r) {
    Writer w;
    putStart(w);
    putStatus(w, r);
    // Placed before the test of ok because a failed reply carries this flag too.
    w.put(quint8(r.fallBack));
    if (r.ok) {
        const ExtraHeader& h = r.extra;
        w.bytes(h.type.toUtf8());
        w.put(qint32(h.count));
        w.put(qint32(h.width));
        w.put(qint32(h.height));
        w.put(qint32(h.bands));
        w.put(qint32(h.bitsPerSample));
        w.put(quint8(h.hasAlpha));
        w.put(qint32(h.interpretation));
        w.put(qint32(h.orientation));
        w.bytes(h.icc);
    }
    return w.take();
}

bool decodeExtraHeaderReply(const QByteArray& frame, Reply* r) {
    Reader rd(frame);
    if (!getStart(rd) || !getStatus(rd, r)) return false;
    r->fallBack = rd.get<quint8>() != 0;
    if (r->ok) {
        ExtraHeader& h = r->extra;
        h.type = QString::fromUtf8(rd.bytes());
        h.count = rd.get<qint32>();
        h.width = rd.get<qint32>();
        h.height = rd.get<qint32>();
        h.bands = rd.get<qint32>();
        h.bitsPerSample = rd.get<qint32>();
        h.hasAlpha = rd.get<quint8>() != 0;
        h.interpretation = VipsInterpretation(rd.get<qint32>());
        h.orientation = rd.get<qint32>();
        h.icc = rd.bytes();
    }
    return rd.done();
}

QByteArray encodeLoaderReply(const Reply& r) {
    Writer w;
    putStart(w);
    putStatus(w, r);
    w.bytes(r.loader);
    return w.take();
}

bool decodeLoaderReply(const QByteArray& frame, Reply* r) {
    Reader rd(frame);
    if (!getStart(rd) || !getStatus(rd, r)) return false;
    r->loader = rd.bytes();
    // A nickname: a short word of letters, digits and "_".
    if (r->loader.size() > 64) return false;
    // An empty name skips the loop and is accepted, which is how "no loader" arrives.
    for (char c : std::as_const(r->loader))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return rd.done();
}

Header headerOf(VipsImage* image) {
    Header h;
    h.width = image->Xsize;
    h.height = image->Ysize;
    h.bands = image->Bands;
    h.format = image->BandFmt;
    h.interpretation = image->Type;
    h.xres = image->Xres;
    h.yres = image->Yres;
    h.xoffset = image->Xoffset;
    h.yoffset = image->Yoffset;
    // collectField copies every value, so the Header does not depend on the image afterwards.
    vips_image_map(image, collectField, &h.fields);
    return h;
}

void applyFields(VipsImage* image, const Header& h) {
    for (const Field& f : h.fields) {
        const char* name = f.name.constData();
        switch (f.kind) {
        case Field::Int:
            // collectField fills integer from a plain int, so narrowing it back loses nothing for
            // headers made by headerOf.
            vips_image_set_int(image, name, int(f.integer));
            break;
        case Field::Double:
            vips_image_set_double(image, name, f.real);
            break;
        case Field::String:
            // vips takes a C string here, so a text with a NUL inside ends at that point.
            vips_image_set_string(image, name, f.bytes.constData());
            break;
        case Field::Blob:
            vips_image_set_blob_copy(image, name, f.bytes.constData(), size_t(f.bytes.size()));
            break;
        case Field::IntArray:
            vips_image_set_array_int(image, name, f.ints.data(), int(f.ints.size()));
            break;
        case Field::DoubleArray:
            vips_image_set_array_double(image, name, f.reals.data(), int(f.reals.size()));
            break;
        }
    }
}

// The steady clock does not jump when the system time is set. Deadlines given to receiveFrame must
// be built from this same clock.
qint64 nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool sendFrame(int socket, const QByteArray& payload, int passFd) {
    const quint32 length = quint32(payload.size());
    // Length and payload share one buffer, so the descriptor can ride with the first bytes of the
    // frame.
    QByteArray frame(reinterpret_cast<const char*>(&length), sizeof length);
    frame.append(payload);
    qsizetype sent = 0;
    bool fdPending = passFd >= 0;
    while (sent < frame.size()) {
        // sendmsg may accept only part: if 60 of 104 bytes go out, the next round starts at byte
        // 60 with 44 left.
        iovec iov{const_cast<char*>(frame.constData()) + sent, size_t(frame.size() - sent)};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
        if (fdPending) {
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            cmsghdr* c = CMSG_FIRSTHDR(&msg);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(c), &passFd, sizeof(int));
        }
        const ssize_t n = ::sendmsg(socket, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // Cleared after the first successful send; otherwise each further part of the frame would
        // deliver another copy of the descriptor. passFd itself is not closed here and remains the
        // caller's.
        fdPending = false;
        sent += n;
    }
    return true;
}

namespace {

// Reads exactly n bytes by the deadline, keeping the first descriptor that comes along.
Io readExact(int socket, char* out, size_t n, int* passedFd, qint64 deadlineMs) {
    size_t got = 0;
    // For n = 0, an empty payload, this returns Ok without touching the socket.
    while (got < n) {
        // A negative deadline skips the poll, and recvmsg then waits as long as a blocking socket
        // does.
        if (deadlineMs >= 0) {
            const qint64 left = deadlineMs - nowMs();
            if (left <= 0) return Io::TimedOut;
            pollfd p{socket, POLLIN, 0};
            const int ready = ::poll(&p, 1, int(std::min<qint64>(left, 1 << 30)));
            // Going round again works out the time left afresh, so signals do not stretch the
            // deadline.
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0) return Io::Failed;
            if (ready == 0) return Io::TimedOut;
        }
        iovec iov{out + got, n - got};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        // Room for four descriptors although one is expected, so that extras are received and
        // closed below.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t r = ::recvmsg(socket, &msg, MSG_CMSG_CLOEXEC);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno == ECONNRESET ? Io::Closed : Io::Failed;
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
            // cmsg_len includes the control header, so that is taken off first: a length of
            // CMSG_LEN(4) gives one descriptor.
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
                // The caller must pass in a negative *passedFd; with any other value in it, every
                // arriving descriptor is closed.
                if (passedFd && *passedFd < 0)
                    *passedFd = fd;
                else
                    ::close(fd);
            }
        }
        // The peer closed its end. This is also the answer when the stream stops halfway through a
        // frame.
        if (r == 0) return Io::Closed;
        got += size_t(r);
    }
    return Io::Ok;
}

} // namespace

Io receiveFrame(int socket, QByteArray* payload, int* passedFd, qint64 deadlineMs) {
    quint32 length = 0;
    // The descriptor comes with the first bytes, so it is normally picked up here, during the
    // length. The deadline is a point in time, so both reads share it. If a later step fails, a
    // descriptor already stored stays in *passedFd for the caller to close.
    Io io = readExact(socket, reinterpret_cast<char*>(&length), sizeof length, passedFd, deadlineMs);
    if (io != Io::Ok) return io;
    // Tested before the resize, since the length is the peer's word alone.
    if (length > kMaxFrame) return Io::Failed;
    payload->resize(qsizetype(length));
    return readExact(socket, payload->data(), length, passedFd, deadlineMs);
}

} // namespace imaging::detail::wire
