/*
 * Builds a PDF in which each page is one image, streaming cairo's output into an AtomicFile.
 * open() creates the file and the surface, addPage() converts an image to a cairo surface and
 * paints it over the page, and close() finishes the surface and commits the file. Impl is the
 * state they share: writeOut() receives cairo's bytes and records the first write failure there,
 * and addPage() and close() check for it. The file is committed only if every write succeeded and
 * at least one page was drawn.
 */
#include "imaging/PdfDocument.h"

#include "imaging/AtomicFile.h"
#include "imaging/WritePixels.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace imaging {

namespace {

// PDF viewers cap a page side at 200 inches.
constexpr double kMaxPagePoints = 14400.0;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

QString cairoError(cairo_status_t status) {
    return QString::fromUtf8(cairo_status_to_string(status));
}

struct JpegFrame {
    int width = 0;
    int height = 0;
    int components = 0;
};

// The frame header of a JPEG stream, or nothing when the data is not a baseline/progressive JPEG.
std::optional<JpegFrame> jpegFrame(const QByteArray& data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const qsizetype n = data.size();
    // The four-byte minimum makes the two signature reads safe to index; every later read is
    // bounded by the loop test or the length check.
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return std::nullopt;
    qsizetype i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return std::nullopt;
        const unsigned char marker = p[i + 1];
        // A marker may be preceded by extra 0xFF fill bytes, so step one byte and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        // The length counts its own two bytes but not the marker, so the next marker lies at i + 2
        // + length.
        const int length = (p[i + 2] << 8) | p[i + 3];
        if (length < 2 || i + 2 + length > n) return std::nullopt;
        // SOF0..SOF2: the kinds PDF's DCTDecode reads.
        if (marker >= 0xC0 && marker <= 0xC2) {
            // The component count at i + 9 is the eighth byte counted from the length field, so a
            // shorter segment could not hold it.
            if (length < 8) return std::nullopt;
            JpegFrame f;
            // Both sizes are big-endian: bytes 0x0C 0xC0 give 12 * 256 + 192 = 3264.
            f.height = (p[i + 5] << 8) | p[i + 6];
            f.width = (p[i + 7] << 8) | p[i + 8];
            f.components = p[i + 9];
            return f;
        }
        // Compressed data or the end of the image came before a supported frame header, and
        // segment lengths cannot be followed from here.
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

// The image as a cairo image surface: sRGB, premultiplied alpha when it has one.
SurfacePtr imageSurface(const Image& image, QString* error) {
    detail::RgbPixels rgb = detail::toSRgb(image);
    vips::VImage px = rgb.pixels;
    const bool alpha = px.bands() == 4;
    // CAIRO_FORMAT_ARGB32 expects colour already multiplied by alpha; the result of premultiply()
    // then has to go back to bytes for packing.
    if (alpha) px = detail::toUchar(px.premultiply() + 0.5);
    vips::VImage r = px.extract_band(0), g = px.extract_band(1), b = px.extract_band(2);
    // An opaque image still needs a fourth band, because RGB24 pixels also take four bytes each;
    // cairo ignores that byte.
    vips::VImage a = alpha ? px.extract_band(3) : (r * 0 + 255).cast(VIPS_FORMAT_UCHAR);
    // cairo's pixels are native-endian 32-bit words 0xAARRGGBB.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    vips::VImage packed = vips::VImage::bandjoin(std::vector<vips::VImage>{b, g, r, a});
#else
    vips::VImage packed = vips::VImage::bandjoin(std::vector<vips::VImage>{a, r, g, b});
#endif
    size_t size = 0;
    std::unique_ptr<void, decltype(&g_free)> data(packed.write_to_memory(&size), &g_free);
    const int w = px.width(), h = px.height();
    // The row copy below reads exactly w * h * 4 bytes, so any other size must stop here.
    if (!data || size != size_t(w) * size_t(h) * 4) {
        if (error) *error = QStringLiteral("The page pixels could not be computed.");
        return nullptr;
    }
    SurfacePtr surface(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairoError(cairo_surface_status(surface.get()));
        return nullptr;
    }
    cairo_surface_flush(surface.get());
    unsigned char* dst = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const auto* src = static_cast<const unsigned char*>(data.get());
    // cairo chooses the stride, which may be larger than w * 4, so rows are copied one at a time
    // instead of as one block.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + size_t(y) * size_t(stride), src + size_t(y) * size_t(w) * 4, size_t(w) * 4);
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

} // namespace

// cairo holds a pointer to this object as the stream closure, so it must stay at one address while
// the surface lives. A non-null surface is what counts as open.
struct PdfDocument::Impl {
    std::unique_ptr<detail::AtomicFile> file;
    SurfacePtr surface;
    int pages = 0;
    QString error;
    QString writeFailure; // why cairo's output could not be written, when it could not

    // cairo's output goes into the temporary file through its descriptor, never by its path.
    static cairo_status_t writeOut(void* closure, const unsigned char* data, unsigned int length) {
        auto* self = static_cast<Impl*>(closure);
        // A failure is final: later chunks are refused without touching the file, so nothing is
        // written after a gap. The status tells cairo to stop, while the text is kept for the
        // caller.
        if (!self->writeFailure.isEmpty() || !self->file->write(data, length, &self->writeFailure)) {
            if (self->writeFailure.isEmpty())
                self->writeFailure = QStringLiteral("the document could not be written");
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    }

    // Returns false so that a caller can record the message and leave in one statement.
    bool fail(const QString& message) {
        error = message;
        return false;
    }
};

PdfDocument::PdfDocument() : d(std::make_unique<Impl>()) {}

PdfDocument::~PdfDocument() {
    // Finishing the surface calls writeOut(), which uses file and writeFailure, so it has to
    // happen here, before Impl's members are destroyed.
    if (isOpen()) close();
}

bool PdfDocument::isOpen() const {
    return d->surface != nullptr;
}
int PdfDocument::pageCount() const {
    return d->pages;
}
QString PdfDocument::error() const {
    return d->error;
}

bool PdfDocument::open(const QString& path, const QString& title) {
    // Refusing leaves the document in progress intact; only the error text changes.
    if (isOpen()) return d->fail(QStringLiteral("A document is already open."));
    // The object can be used again after close(), so what the previous document left behind is
    // cleared first.
    d->error.clear();
    d->pages = 0;
    auto file = std::make_unique<detail::AtomicFile>(path);
    QString message;
    if (!file->create(&message)) return d->fail(message);
    // The file must be in place before the surface exists, because cairo may call writeOut() from
    // then on.
    d->file = std::move(file);
    d->writeFailure.clear();
    // The size is a placeholder: every page sets its own before it is drawn.
    SurfacePtr surface(cairo_pdf_surface_create_for_stream(&Impl::writeOut, d.get(), 612, 792));
    // cairo reports failure through an error surface and not a null pointer, hence the status
    // check.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        d->file.reset();
        return d->fail(QStringLiteral("Cannot make the PDF document: %1.")
                           .arg(cairoError(cairo_surface_status(surface.get()))));
    }
    if (!title.isEmpty())
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.toUtf8().constData());
    d->surface = std::move(surface);
    return true;
}

bool PdfDocument::addPage(const Image& image, double pageWidthPts, double pageHeightPts,
                          const QByteArray& originalJpeg) {
    if (!isOpen()) return d->fail(QStringLiteral("The PDF document is not open."));
    if (image.isNull() || !detail::isWritableSize(image.width(), image.height()))
        return d->fail(QStringLiteral("The page image must be 1 to 32767 pixels a side."));
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(pageWidthPts >= 1.0 && pageHeightPts >= 1.0 && pageWidthPts <= kMaxPagePoints &&
          pageHeightPts <= kMaxPagePoints))
        return d->fail(QStringLiteral("A PDF page must be 1 to %1 points a side.").arg(kMaxPagePoints));

    SurfacePtr picture;
    // The pixels are converted before the PDF surface is touched, so an image that cannot be
    // computed adds no page, and the document stays open for others.
    try {
        QString message;
        picture = imageSurface(image, &message);
        if (!picture) return d->fail(message);
    } catch (const vips::VError& e) {
        return d->fail(QString::fromUtf8(e.what()).trimmed());
    }

    if (!originalJpeg.isEmpty()) {
        const auto frame = jpegFrame(originalJpeg);
        // Only data that is this picture: same size, grey or YCbCr (CMYK JPEGs are often inverted).
        if (frame && frame->width == image.width() && frame->height == image.height() &&
            (frame->components == 1 || frame->components == 3)) {
            // cairo keeps the JPEG bytes past this call and releases them through std::free, so it
            // gets its own malloc copy. If the allocation fails, the page simply uses the
            // converted pixels.
            void* copy = std::malloc(size_t(originalJpeg.size()));
            if (copy) {
                std::memcpy(copy, originalJpeg.constData(), size_t(originalJpeg.size()));
                cairo_surface_set_mime_data(picture.get(), CAIRO_MIME_TYPE_JPEG,
                                            static_cast<unsigned char*>(copy),
                                            (unsigned long)originalJpeg.size(), std::free, copy);
            }
        }
    }

    // The size has to be set before anything is drawn on the page, since it applies to the current
    // page and those after it.
    cairo_pdf_surface_set_size(d->surface.get(), pageWidthPts, pageHeightPts);
    ContextPtr cr(cairo_create(d->surface.get()));
    // Maps image pixels to points, each axis on its own: 2448 pixels across a 612 point page give
    // 0.25 points per pixel. A box of other proportions stretches the image.
    cairo_scale(cr.get(), pageWidthPts / image.width(), pageHeightPts / image.height());
    cairo_set_source_surface(cr.get(), picture.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    cairo_show_page(cr.get());
    const cairo_status_t status = cairo_status(cr.get());
    // Tested before cairo's status because the recorded text says why the write failed, where
    // cairo only knows that it did.
    if (!d->writeFailure.isEmpty())
        return d->fail(QStringLiteral("Cannot write the PDF document: %1.").arg(d->writeFailure));
    if (status != CAIRO_STATUS_SUCCESS)
        return d->fail(QStringLiteral("Cannot draw the PDF page: %1.").arg(cairoError(status)));
    ++d->pages;
    return true;
}

bool PdfDocument::close() {
    if (!isOpen()) return d->fail(QStringLiteral("The PDF document is not open."));
    // Moving the surface out first makes isOpen() false whatever happens below, so a failed
    // close() cannot be retried. d->file has to stay until the surface has finished, as writeOut()
    // still writes through it.
    SurfacePtr surface = std::move(d->surface);
    // The rest of the document goes out through d->file as the surface finishes.
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    surface.reset();
    // From here the file is local: each early return drops it without a commit.
    std::unique_ptr<detail::AtomicFile> file = std::move(d->file);
    if (!d->writeFailure.isEmpty())
        return d->fail(QStringLiteral("Cannot write the PDF document: %1.").arg(d->writeFailure));
    if (status != CAIRO_STATUS_SUCCESS)
        return d->fail(QStringLiteral("Cannot write the PDF document: %1.").arg(cairoError(status)));
    if (d->pages == 0) return d->fail(QStringLiteral("The PDF document has no pages; nothing was written."));
    QString message;
    if (!file->commit(&message)) return d->fail(message);
    return true;
}

} // namespace imaging
