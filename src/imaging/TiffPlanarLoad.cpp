// TIFF pages stored in tiles with one plane per sample, which vips 8.14 does not decode. The
// common layouts (8 or 16-bit grey, RGB and CMYK, with extra channels) are read sample by sample,
// so depth, CMYK and straight alpha stay as vips would give them; any other layout goes through
// libtiff's RGBA interface.
#include "imaging/ExtraReaders_p.h"
#include "imaging/VipsLoad_p.h"

#include <QFile>

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <vector>

namespace imaging::detail::tiffplanar {

namespace {

// A single buffer libtiff may allocate for one file; far above any tile of a real picture.
constexpr tmsize_t kMaxSingleAlloc = tmsize_t(256) * 1024 * 1024;
// With both sides at this limit an RGBA picture would still take 32767 x 32767 x 4 = 4,294,705,156
// bytes, so the byte limit below is needed as well.
constexpr int kMaxSide = 32767;
// Counts decoded bytes, not the file's; a picture of exactly this size still passes.
constexpr qint64 kMaxBytes = qint64(1) << 31;

// libtiff's messages for this file only, instead of its process-wide handlers (which vips owns).
struct Messages {
    // Stays empty until libtiff reports an error. The TIFF handle keeps a pointer to this struct,
    // so it must outlive the handle: callers declare it before their TiffPtr.
    QString first;
};
// Keeps the first error and drops later ones. The ": " is added even without a module, so first is
// no longer empty after one call. Text beyond 511 bytes is cut.
int onError(TIFF*, void* data, const char* module, const char* fmt, va_list ap) {
    auto* m = static_cast<Messages*>(data);
    if (m->first.isEmpty()) {
        char buf[512];
        vsnprintf(buf, sizeof buf, fmt, ap);
        m->first = QString::fromUtf8(module ? module : "") + QStringLiteral(": ") + QString::fromUtf8(buf);
    }
    return 1; // handled: the global handler stays quiet
}
int onWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

struct Closer {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, Closer>;

// Returns null when the file does not open, page is negative or the directory is missing; in the
// last two cases TiffPtr closes the handle. The options can be freed straight after the open, but
// messages stays in use until the handle closes.
TiffPtr openPage(const QString& path, int page, Messages* messages) {
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(opts, &onError, messages);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, &onWarning, messages);
    TiffPtr tif(TIFFOpenExt(QFile::encodeName(path).constData(), "r", opts));
    TIFFOpenOptionsFree(opts);
    if (!tif || page < 0 || !TIFFSetDirectory(tif.get(), tdir_t(page))) return nullptr;
    return tif;
}

// Interleaves the planes: plane s fills every spp-th element of out, starting at s. T must match
// the file's bits per sample, and the tiles must hold one sample per pixel.
template <typename T> bool readTiles(TIFF* tif, int w, int h, int spp, bool invert, std::vector<T>& out) {
    uint32_t tw = 0, tl = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tl);
    const tmsize_t tileSize = TIFFTileSize(tif);
    // The copy below reads up to tw * tl elements of a tile, so a smaller tile size is refused
    // before anything is allocated.
    if (tw == 0 || tl == 0 || tileSize < tmsize_t(tw) * tl * tmsize_t(sizeof(T))) return false;
    // The division rounds down; the extra element covers a leftover byte. A 7-byte tile of 16-bit
    // samples gets 3 + 1 elements, or 8 bytes.
    std::vector<T> tile(size_t(tileSize) / sizeof(T) + 1);
    out.assign(size_t(w) * size_t(h) * size_t(spp), 0);
    // ~ works on int, so the cast back to T is what gives 255 or 65535.
    const T max = T(~T(0));
    for (int s = 0; s < spp; ++s) {
        for (uint32_t y = 0; y < uint32_t(h); y += tl) {
            for (uint32_t x = 0; x < uint32_t(w); x += tw) {
                const ttile_t t = TIFFComputeTile(tif, x, y, 0, tsample_t(s));
                if (TIFFReadEncodedTile(tif, t, tile.data(), tileSize) < 0) return false;
                // Tiles at the right and bottom edges reach past the picture. With w = 1000 and tw
                // = 256 the last tile starts at x = 768 and gives 232 columns, while its rows in
                // memory are still tw apart.
                const uint32_t rows = std::min<uint32_t>(tl, uint32_t(h) - y);
                const uint32_t cols = std::min<uint32_t>(tw, uint32_t(w) - x);
                for (uint32_t r = 0; r < rows; ++r) {
                    const T* src = tile.data() + size_t(r) * tw;
                    // For w = 1000, spp = 3, x = 256, y = 0, r = 2 and s = 1 this is element (2 *
                    // 1000 + 256) * 3 + 1 = 6769.
                    T* dst = out.data() + ((size_t(y) + r) * size_t(w) + x) * size_t(spp) + size_t(s);
                    // Grey that counts up from white is turned round, as vips does.
                    const bool flip = invert && s == 0;
                    // Extra channels keep their stored values; in the grey plane an 8-bit 10
                    // becomes 245.
                    for (uint32_t c = 0; c < cols; ++c)
                        dst[size_t(c) * spp] = flip ? T(max - src[c]) : src[c];
                }
            }
        }
    }
    return true;
}

// The layouts read sample by sample; *ours is false for any other layout.
std::optional<vips::VImage> readSamples(TIFF* tif, int w, int h, QString* error, Messages& messages,
                                        bool* ours) {
    uint16_t spp = 1, bps = 1, format = SAMPLEFORMAT_UINT, photometric = 0, inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
    // Samples beyond the 1, 3 or 4 that the colour needs are carried along as extra bands.
    const bool grey = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    const bool rgb = photometric == PHOTOMETRIC_RGB && spp >= 3;
    const bool cmyk = photometric == PHOTOMETRIC_SEPARATED && inkset == INKSET_CMYK && spp >= 4;
    // Leaves *error and *ours untouched, which tells decode() to try readRgba(). From here on a
    // failure is final, with no second attempt.
    if (!(grey || rgb || cmyk) || (bps != 8 && bps != 16) || format != SAMPLEFORMAT_UINT || spp > 16)
        return std::nullopt;
    *ours = true;
    const bool sixteen = bps == 16;
    const bool invert = photometric == PHOTOMETRIC_MINISWHITE;
    // Widened to 64 bits before multiplying: 30000 x 30000 RGB at 8 bits is 2,700,000,000 bytes,
    // over the limit of 2,147,483,648.
    if (qint64(w) * h * spp * (sixteen ? 2 : 1) > kMaxBytes) {
        if (error) *error = QStringLiteral("the picture is too large (%1 x %2 pixels)").arg(w).arg(h);
        return std::nullopt;
    }
    // One of the two is filled and the other stays empty. Both end with this function, which is
    // fine because imageFromMemory() copies the pixels.
    std::vector<quint8> eight;
    std::vector<quint16> wide;
    const bool ok =
        sixteen ? readTiles(tif, w, h, spp, invert, wide) : readTiles(tif, w, h, spp, invert, eight);
    if (!ok) {
        if (error)
            *error = messages.first.isEmpty() ? QStringLiteral("a tile cannot be read") : messages.first;
        return std::nullopt;
    }
    const void* data = sixteen ? static_cast<const void*>(wide.data()) : eight.data();
    const size_t size = sixteen ? wide.size() * 2 : eight.size();
    // Stands for CMYK at both depths, where the band format alone tells 8 from 16 bits.
    VipsInterpretation interp = VIPS_INTERPRETATION_CMYK;
    if (grey) interp = sixteen ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    if (rgb) interp = sixteen ? VIPS_INTERPRETATION_RGB16 : VIPS_INTERPRETATION_sRGB;
    return imageFromMemory(data, size, w, h, spp, sixteen ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR, interp);
}

// Everything else: libtiff's RGBA interface, 8-bit RGBA, as stored (no Orientation applied).
std::optional<vips::VImage> readRgba(TIFF* tif, int w, int h, QString* error, Messages& messages) {
    char message[1024] = {0};
    if (!TIFFRGBAImageOK(tif, message)) {
        if (error) *error = QString::fromUtf8(message);
        return std::nullopt;
    }
    // The limit applies to raster and to bytes separately, and both are alive at once during the
    // repacking.
    if (qint64(w) * h * 4 > kMaxBytes) {
        if (error) *error = QStringLiteral("the picture is too large (%1 x %2 pixels)").arg(w).arg(h);
        return std::nullopt;
    }
    TIFFRGBAImage img;
    // The 1 makes libtiff stop at a read error instead of carrying on with a partly filled raster.
    if (!TIFFRGBAImageBegin(&img, tif, 1, message)) {
        if (error) *error = QString::fromUtf8(message);
        return std::nullopt;
    }
    // libtiff would otherwise deliver the rows with a bottom-left origin; asking for the file's
    // own orientation leaves them in stored order.
    img.req_orientation = img.orientation;
    std::vector<uint32_t> raster(size_t(w) * size_t(h));
    const int ok = TIFFRGBAImageGet(&img, raster.data(), uint32_t(w), uint32_t(h));
    // Runs before the result is checked, so what Begin set up is released on failure too.
    TIFFRGBAImageEnd(&img);
    if (!ok) {
        if (error)
            *error =
                messages.first.isEmpty() ? QStringLiteral("the picture cannot be decoded") : messages.first;
        return std::nullopt;
    }
    std::vector<quint8> bytes(raster.size() * 4);
    for (size_t i = 0; i < raster.size(); ++i) {
        // The macros take the channels out of the packed value by shifting, so the byte order
        // written here does not depend on the machine.
        const uint32_t p = raster[i];
        bytes[i * 4] = quint8(TIFFGetR(p));
        bytes[i * 4 + 1] = quint8(TIFFGetG(p));
        bytes[i * 4 + 2] = quint8(TIFFGetB(p));
        bytes[i * 4 + 3] = quint8(TIFFGetA(p));
    }
    return imageFromMemory(bytes.data(), bytes.size(), w, h, 4, VIPS_FORMAT_UCHAR, VIPS_INTERPRETATION_sRGB);
}

} // namespace

// Reads tags without decoding pixels. A page that cannot be opened also gives false. With one
// sample, separate and interleaved storage are the same, hence spp > 1.
bool needsOwnReader(const QString& path, int page) {
    Messages messages;
    TiffPtr tif = openPage(path, page, &messages);
    if (!tif) return false;
    uint16_t planar = PLANARCONFIG_CONTIG, spp = 1;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
    return TIFFIsTiled(tif.get()) && planar == PLANARCONFIG_SEPARATE && spp > 1;
}

// Meant for pages that needsOwnReader() accepts, as readSamples() takes separate planes for
// granted and does not check for them.
std::optional<vips::VImage> decode(const QString& path, int page, QString* error) {
    Messages messages;
    TiffPtr tif = openPage(path, page, &messages);
    if (!tif) {
        if (error)
            *error =
                messages.first.isEmpty() ? QStringLiteral("the TIFF page cannot be opened") : messages.first;
        return std::nullopt;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    // Compared while still unsigned, so the later casts to int cannot overflow. A missing size tag
    // leaves 0 and is refused here.
    if (w < 1 || h < 1 || w > uint32_t(kMaxSide) || h > uint32_t(kMaxSide)) {
        if (error) *error = QStringLiteral("the picture size is out of range (%1 x %2)").arg(w).arg(h);
        return std::nullopt;
    }
    bool ours = false;
    std::optional<vips::VImage> im = readSamples(tif.get(), int(w), int(h), error, messages, &ours);
    if (!ours) return readRgba(tif.get(), int(w), int(h), error, messages); // RGB, so no profile
    if (!im) return std::nullopt;
    uint32_t iccLength = 0;
    void* icc = nullptr;
    if (TIFFGetField(tif.get(), TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0) {
        *im = im->copy();
        // icc points into memory owned by tif, which closes on return, so the image needs its own
        // copy of the profile.
        vips_image_set_blob_copy(im->get_image(), VIPS_META_ICC_NAME, icc, iccLength);
    }
    return im;
}

} // namespace imaging::detail::tiffplanar
