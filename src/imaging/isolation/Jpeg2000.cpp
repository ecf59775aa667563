/*
 * Opens a JPEG 2000 file with openjpeg and hands it over as a vips image. The leading bytes choose
 * the codec and the main header is read; size, bands and sample format are then derived from that
 * header and checked. A header request gets a black image of that shape, with the ICC profile dug
 * out of the file's boxes. A pixel request decodes, derives the layout again and packs openjpeg's
 * separate component planes into interleaved rows. One decoder object carries the openjpeg handles
 * and the first error message through all these steps.
 */
#include "imaging/DecodeLimits_p.h"
#include "imaging/isolation/Jpeg2000_p.h"

#include <QFile>
#include <QtEndian>

#include <openjpeg.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace imaging::detail {

namespace {

// The length is given because the signature begins with zero bytes: taken as a C string it would
// end at once and match every file.
const QByteArray kJp2Signature("\0\0\0\x0CjP  \r\n\x87\n", 12);
const QByteArray kCodestreamStart("\xFF\x4F\xFF\x51", 4);
// vips' own bound on an image side.
constexpr qint64 kMaxHeaderSide = 10000000;

// Owns the openjpeg handles. A start that fails midway leaves the later ones null, so the
// destructor frees just what exists, on every return path. The codec is given the address of
// error, so the object must stay in place while the codec lives.
struct Decoder {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    QString error;
    ~Decoder() {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

// Called by openjpeg for each error message. Later messages are dropped, since the first is
// nearest to the cause.
void keepFirstError(const char* message, void* data) {
    auto* error = static_cast<QString*>(data);
    if (error->isEmpty()) *error = QString::fromUtf8(message).trimmed();
}

struct Layout {
    int width = 0, height = 0, bands = 0;
    VipsBandFormat format = VIPS_FORMAT_UCHAR;
    VipsInterpretation interpretation = VIPS_INTERPRETATION_sRGB;
    bool ycc = false; // the first three components are Y, Cb, Cr
};

// Fills the layout from the component headers, or returns false with the reason; the layout may
// then be half filled and must not be used.
bool layoutOf(const opj_image_t* im, Layout* l, QString* error) {
    // The corners are unsigned 32-bit values. Subtracting in 64 bits makes a reversed area
    // negative: x0 = 740 and x1 = 100 give -640, which is refused, not a huge wrapped width.
    const qint64 w = qint64(im->x1) - im->x0, h = qint64(im->y1) - im->y0;
    if (w < 1 || h < 1 || w > kMaxHeaderSide || h > kMaxHeaderSide) {
        *error = QStringLiteral("the image area is empty or impossibly large");
        return false;
    }
    if (im->numcomps < 1 || im->numcomps > 16 || !im->comps) {
        *error = QStringLiteral("%1 components").arg(im->numcomps);
        return false;
    }
    int precision = 0;
    for (OPJ_UINT32 c = 0; c < im->numcomps; ++c) {
        const opj_image_comp_t& comp = im->comps[c];
        // Later steps rely on these bounds: sampleIndex divides by dx and dy, and pack shifts by
        // the precision.
        if (comp.prec < 1 || comp.prec > 31 || comp.dx < 1 || comp.dy < 1) {
            *error = QStringLiteral("a component of precision %1 sampled %2 x %3")
                         .arg(comp.prec)
                         .arg(comp.dx)
                         .arg(comp.dy);
            return false;
        }
        precision = std::max(precision, int(comp.prec));
    }
    l->width = int(w);
    l->height = int(h);
    l->bands = int(im->numcomps);
    // The deepest component decides for all bands. With precisions 8, 8 and 12 the image is
    // 16-bit, and pack stretches the 8-bit ones to the full range.
    l->format = precision > 8 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    const bool wide = l->format == VIPS_FORMAT_USHORT;
    if (im->color_space == OPJ_CLRSPC_EYCC) {
        *error = QStringLiteral("the e-YCC colour space is not supported");
        return false;
    }
    // A bare codestream says nothing of its colours: chroma sampled more coarsely than luma means YCC.
    const bool subsampledChroma = im->numcomps >= 3 &&
                                  (im->comps[1].dx > im->comps[0].dx || im->comps[1].dy > im->comps[0].dy) &&
                                  (im->comps[2].dx > im->comps[0].dx || im->comps[2].dy > im->comps[0].dy);
    const bool unspecified =
        im->color_space == OPJ_CLRSPC_UNSPECIFIED || im->color_space == OPJ_CLRSPC_UNKNOWN;
    // A declared sYCC is believed as it is; the sampling is consulted only when no colour space is
    // given. Sampling steps of 1, 2, 2 then mean YCC, while 1, 1, 1 stays RGB.
    l->ycc = im->numcomps >= 3 && (im->color_space == OPJ_CLRSPC_SYCC || (unspecified && subsampledChroma));
    if (im->color_space == OPJ_CLRSPC_CMYK && im->numcomps >= 4)
        l->interpretation = VIPS_INTERPRETATION_CMYK;
    else if (im->numcomps <= 2)
        l->interpretation = wide ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    else
        l->interpretation = wide ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
    return true;
}

// Each output column's sample in the component: components live on the reference grid at
// multiples of their sampling, from their own origin ceil(x0 / dx).
std::vector<int> sampleIndex(qint64 origin, int count, const opj_image_comp_t& comp, bool horizontal) {
    // One function serves both axes: columns use dx, x0 and w, rows use dy, y0 and h.
    const qint64 step = horizontal ? comp.dx : comp.dy;
    const qint64 first = horizontal ? comp.x0 : comp.y0;
    const qint64 size = horizontal ? comp.w : comp.h;
    auto index = std::vector<int>(size_t(count));
    // With origin 5, step 2 and first sample 3, outputs 0 to 3 give -1, 0, 0, 1; the clamp turns
    // the -1 into 0. The clamp needs size >= 1, which openJpeg2000 checks before packing.
    for (int i = 0; i < count; ++i)
        index[size_t(i)] = int(std::clamp<qint64>((origin + i) / step - first, 0, size - 1));
    return index;
}

// Converts one interleaved row in place; bands after the third are left alone. For 8 bits half is
// 128, so Y 100, Cb 128, Cr 228 become 240, 29, 100.
template <typename T> void yccToRgb(T* px, int bands, int width, double max) {
    const double half = (max + 1) / 2;
    for (int x = 0; x < width; ++x, px += bands) {
        const double y = px[0], cb = px[1] - half, cr = px[2] - half;
        const double rgb[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
        for (int c = 0; c < 3; ++c)
            px[c] = T(std::clamp(rgb[c] + 0.5, 0.0, max));
    }
}

// T must match the layout's format, and out must already have its memory. The column and row
// tables are built once, so the inner loop needs no division to find a sample.
template <typename T> bool pack(const opj_image_t* im, const Layout& l, VipsImage* out) {
    const quint64 outMax = l.format == VIPS_FORMAT_USHORT ? 65535 : 255;
    std::vector<std::vector<int>> columns(size_t(l.bands));
    for (int c = 0; c < l.bands; ++c)
        columns[size_t(c)] = sampleIndex(im->x0, l.width, im->comps[c], true);
    std::vector<std::vector<int>> rows(size_t(l.bands));
    for (int c = 0; c < l.bands; ++c)
        rows[size_t(c)] = sampleIndex(im->y0, l.height, im->comps[c], false);
    for (int y = 0; y < l.height; ++y) {
        T* line = reinterpret_cast<T*>(VIPS_IMAGE_ADDR(out, 0, y));
        for (int c = 0; c < l.bands; ++c) {
            const opj_image_comp_t& comp = im->comps[c];
            const OPJ_INT32* src = comp.data + size_t(rows[size_t(c)][size_t(y)]) * comp.w;
            // Signed samples are moved up to start at zero: at precision 8, -128 becomes 0 and 127
            // becomes 255.
            const qint64 offset = comp.sgnd ? qint64(1) << (comp.prec - 1) : 0;
            const quint64 max = (quint64(1) << comp.prec) - 1;
            const bool same = max == outMax;
            const int* col = columns[size_t(c)].data();
            for (int x = 0; x < l.width; ++x) {
                // Clamping first keeps v within max, so the scaled result fits T. Adding max / 2
                // rounds to nearest: 2048 of 4095 becomes 32776 of 65535.
                const quint64 v = quint64(std::clamp<qint64>(qint64(src[col[x]]) + offset, 0, qint64(max)));
                line[size_t(x) * size_t(l.bands) + size_t(c)] = T(same ? v : (v * outMax + max / 2) / max);
            }
        }
        // Runs once the whole row is interleaved, as it needs all three components of a pixel,
        // already scaled to outMax.
        if (l.ycc) yccToRgb(line, l.bands, l.width, double(outMax));
    }
    return true;
}

// Starts a decoder on the file and reads its main header.
bool start(const QString& path, Decoder* d) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        d->error = f.errorString();
        return false;
    }
    const QByteArray head = f.read(12);
    f.close();
    OPJ_CODEC_FORMAT format;
    if (head.startsWith(kJp2Signature))
        format = OPJ_CODEC_JP2;
    else if (head.startsWith(kCodestreamStart))
        format = OPJ_CODEC_J2K;
    else {
        d->error = QStringLiteral("not a JPEG 2000 file");
        return false;
    }
    d->codec = opj_create_decompress(format);
    if (!d->codec) return false;
    // Set before the setup, so messages from there on reach d->error. Where a step fails without a
    // message, the caller's fallback text is used.
    opj_set_error_handler(d->codec, keepFirstError, &d->error);
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (!opj_setup_decoder(d->codec, &params)) return false;
    // A cut-off codestream is an error, not a picture with its lower part missing.
    opj_decoder_set_strict_mode(d->codec, OPJ_TRUE);
    // hardware_concurrency may return 0 when the count is unknown; the clamp makes that one
    // thread.
    opj_codec_set_threads(d->codec, int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)));
    d->stream = opj_stream_create_default_file_stream(QFile::encodeName(path).constData(), OPJ_TRUE);
    if (!d->stream) {
        d->error = QStringLiteral("cannot open the file");
        return false;
    }
    return opj_read_header(d->stream, d->codec, &d->image) && d->image;
}

// vips takes its own copy, because the buffer is freed with the openjpeg image.
void setProfile(VipsImage* out, const opj_image_t* im) {
    if (im->icc_profile_buf && im->icc_profile_len > 0)
        vips_image_set_blob_copy(out, VIPS_META_ICC_NAME, im->icc_profile_buf, im->icc_profile_len);
}

// The ICC profile of a JP2 file's colour box: openjpeg hands it out only once the image is
// decoded. Boxes: a 32-bit length (1: a 64-bit one follows; 0: to the end), a 32-bit type.
QByteArray profileFromBoxes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Reads one box header at the current position and leaves the file at the box's body, with
    // bodyEnd as an absolute offset. Returns the type, or an empty array for a box that is cut off
    // or does not fit before end.
    const auto box = [&f](qint64 end, qint64* bodyEnd) -> QByteArray {
        const qint64 start = f.pos();
        if (end - start < 8) return {};
        const QByteArray h = f.read(8);
        if (h.size() != 8) return {};
        quint64 length = qFromBigEndian<quint32>(h.constData());
        qint64 header = 8;
        if (length == 1) {
            const QByteArray x = f.read(8);
            if (x.size() != 8) return {};
            length = qFromBigEndian<quint64>(x.constData());
            header = 16;
        } else if (length == 0) {
            length = quint64(end - start);
        }
        // The length counts the header too, so a smaller one is malformed, and the walk moves
        // forward with each box. Comparing unsigned, before the cast, also refuses 64-bit lengths
        // that would turn negative.
        if (length < quint64(header) || length > quint64(end - start)) return {};
        *bodyEnd = start + qint64(length);
        return h.mid(4, 4);
    };
    const qint64 size = f.size();
    qint64 next = 0;
    for (int guard = 0; guard < 1000 && f.pos() < size; ++guard) {
        const QByteArray type = box(size, &next);
        if (type.isEmpty()) return {};
        if (type == "jp2h") {
            // Kept apart because the inner calls overwrite next.
            const qint64 headerEnd = next;
            for (int inner = 0; inner < 1000 && f.pos() < headerEnd; ++inner) {
                const QByteArray t = box(headerEnd, &next);
                if (t.isEmpty()) return {};
                if (t == "colr" && next - f.pos() > 3) {
                    const QByteArray colr = f.read(std::min<qint64>(next - f.pos(), qint64(64) << 20));
                    // Three bytes precede the profile. A colr box with another first byte is
                    // passed over and the search goes on to the next one.
                    if (colr.size() > 3 && (colr[0] == 2 || colr[0] == 3)) return colr.mid(3);
                }
                if (!f.seek(next)) return {};
            }
            return {};
        }
        // The search stops at the codestream box, so the compressed data is not walked.
        if (type == "jp2c" || !f.seek(next)) return {};
    }
    return {};
}

} // namespace

bool isJpeg2000(const QByteArray& head) {
    return head.startsWith(kJp2Signature) || head.startsWith(kCodestreamStart);
}

std::optional<vips::VImage> openJpeg2000(const QString& path, bool withPixels, QString* error) {
    Decoder d;
    const auto fail = [&](const QString& fallback) -> std::optional<vips::VImage> {
        // A message from openjpeg wins over the fallback, being more exact.
        if (error) *error = QStringLiteral("jpeg2000: ") + (d.error.isEmpty() ? fallback : d.error);
        return std::nullopt;
    };
    if (!start(path, &d)) return fail(QStringLiteral("cannot read the header"));
    Layout layout;
    QString why;
    if (!layoutOf(d.image, &layout, &why)) return fail(why);
    if (!withPixels) {
        try {
            // vips computes black images on demand, so even a very large header costs little
            // memory; the size limit is therefore applied only to pixel requests.
            vips::VImage header =
                vips::VImage::black(layout.width, layout.height,
                                    vips::VImage::option()->set("bands", layout.bands))
                    .cast(layout.format)
                    .copy(vips::VImage::option()->set("interpretation", layout.interpretation));
            const QByteArray icc = profileFromBoxes(path);
            if (!icc.isEmpty())
                vips_image_set_blob_copy(header.get_image(), VIPS_META_ICC_NAME, icc.constData(),
                                         size_t(icc.size()));
            return header;
        } catch (const vips::VError& e) {
            return fail(QString::fromUtf8(e.what()).trimmed());
        }
    }
    // Checked before opj_decode, which allocates the samples.
    if (!decodableSize(layout.width, layout.height)) return fail(QStringLiteral("the image is too large"));
    if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
        return fail(QStringLiteral("cannot decode the image"));
    // The palette and channel definitions are applied while decoding: the layout is settled now.
    if (!layoutOf(d.image, &layout, &why)) return fail(why);
    if (!decodableSize(layout.width, layout.height)) return fail(QStringLiteral("the image is too large"));
    // pack reads the samples without checks of its own, so each component must have data and at
    // least one row and column.
    for (int c = 0; c < layout.bands; ++c) {
        const opj_image_comp_t& comp = d.image->comps[c];
        if (!comp.data || comp.w < 1 || comp.h < 1) return fail(QStringLiteral("a component has no samples"));
    }
    VipsImage* out = vips_image_new_memory();
    vips_image_init_fields(out, layout.width, layout.height, layout.bands, layout.format, VIPS_CODING_NONE,
                           layout.interpretation, 1.0, 1.0);
    if (vips_image_write_prepare(out)) {
        g_object_unref(out);
        return fail(QStringLiteral("out of memory"));
    }
    if (layout.format == VIPS_FORMAT_USHORT)
        pack<quint16>(d.image, layout, out);
    else
        pack<quint8>(d.image, layout, out);
    setProfile(out, d.image);
    // The VImage takes over the only reference to out, so there is no unref here.
    return vips::VImage(out);
}

} // namespace imaging::detail
