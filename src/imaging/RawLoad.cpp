// Camera RAW through LibRaw: the camera's white balance and colour matrix, 16-bit sRGB out.
#include "imaging/ColorSpace.h"
#include "imaging/ExtraReaders_p.h"
#include "imaging/PropertyKeys.h"
#include "imaging/VipsLoad_p.h"

#include <QFile>
#include <QFileInfo>

#include <QtEndian>

#include <libraw/libraw.h>

#include <cmath>
#include <memory>

namespace imaging::detail::raw {

namespace {

// A hostile header can claim any size; these keep one file's decode well under two gigabytes
// (LibRaw holds four 16-bit samples per pixel while it works) and leave every camera sold room.
constexpr qint64 kMaxRawPixels = qint64(120) * 1000 * 1000;
constexpr unsigned kMaxRawMemoryMB = 512;
// Even lossy compressed RAW data takes more than a bit per pixel; a file far smaller than its
// sensor claims is damaged or made to make us allocate.
constexpr qint64 kMinBitsPerPixel = 1;

quint16 get16(const char* p, bool le) {
    return le ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
}
quint32 get32(const char* p, bool le) {
    return le ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
}

// IFD0 of a TIFF-based file: whether it carries DNGVersion, and the Make text.
struct Ifd0 {
    bool dng = false;
    QByteArray make;
};

std::optional<Ifd0> readIfd0(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray h = f.read(8);
    if (h.size() != 8) return std::nullopt;
    const bool le = h.startsWith("II");
    if (!f.seek(get32(h.constData() + 4, le))) return std::nullopt;
    const QByteArray n = f.read(2);
    if (n.size() != 2) return std::nullopt;
    const int count = std::min<int>(get16(n.constData(), le), 1000);
    const QByteArray entries = f.read(qint64(count) * 12);
    Ifd0 out;
    for (int i = 0; i + 12 <= entries.size(); i += 12) {
        const char* e = entries.constData() + i;
        const quint16 tag = get16(e, le), type = get16(e + 2, le);
        const quint32 len = get32(e + 4, le);
        if (tag == 0xC612) out.dng = true; // DNGVersion
        if (tag == 0x010F && type == 2 && len > 0) {
            const qint64 n = std::min<quint32>(len, 64);
            if (len <= 4) {
                out.make = QByteArray(e + 8, int(n));
            } else if (f.seek(get32(e + 8, le))) {
                out.make = f.read(n);
            }
            out.make = out.make.left(out.make.indexOf('\0') < 0 ? out.make.size() : out.make.indexOf('\0'));
        }
    }
    return out;
}

QString libRawError(int code) {
    return QStringLiteral("LibRaw: %1").arg(QString::fromUtf8(libraw_strerror(code)));
}

// Data errors (a cut-off or corrupt stream) are counted, not returned: LibRaw fills in zeros.
struct DataErrors {
    QString first;
};
void onDataError(void* data, const char*, const int offset) {
    auto* errors = static_cast<DataErrors*>(data);
    if (!errors->first.isEmpty()) return;
    errors->first = offset < 0 ? QStringLiteral("the file ends before its image data")
                               : QStringLiteral("corrupt image data near byte %1").arg(offset);
}

struct Session {
    std::unique_ptr<LibRaw> raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    DataErrors errors;
    QString path;

    // Opens the file and checks the sizes its header claims; the processing settings are set.
    bool open(const QString& file, QString* error, bool* notRaw) {
        path = file;
        libraw_output_params_t& p = raw->imgdata.params;
        p.max_raw_memory_mb = kMaxRawMemoryMB;
        p.use_camera_wb = 1;
        p.use_camera_matrix = 1;
        p.output_color = 1; // sRGB
        p.output_bps = 16;
        p.gamm[0] = 1 / 2.4; // the sRGB curve rather than LibRaw's BT.709 default
        p.gamm[1] = 12.92;
        // The camera's exposure as it is: no stretch that depends on the picture's content.
        p.no_auto_bright = 1;
        p.user_flip = 0; // pixels as stored; the flip is reported as an Orientation
        raw->set_dataerror_handler(&onDataError, &errors);
        const int rc = raw->open_file(QFile::encodeName(file).constData());
        if (rc != LIBRAW_SUCCESS) {
            if (notRaw) *notRaw = rc == LIBRAW_FILE_UNSUPPORTED;
            if (error) *error = libRawError(rc);
            return false;
        }
        const libraw_image_sizes_t& s = raw->imgdata.sizes;
        const qint64 rawPixels = qint64(s.raw_width) * s.raw_height;
        const qint64 pixels = qint64(s.width) * s.height;
        if (s.width < 1 || s.height < 1 || rawPixels > kMaxRawPixels || pixels > kMaxRawPixels) {
            if (error)
                *error = QStringLiteral("the sensor size is out of range (%1 x %2)")
                             .arg(s.raw_width)
                             .arg(s.raw_height);
            return false;
        }
        if (QFileInfo(file).size() * 8 < std::max(rawPixels, pixels) * kMinBitsPerPixel) {
            if (error)
                *error = QStringLiteral("the file is too small for the sensor size it claims (%1 x %2)")
                             .arg(s.raw_width)
                             .arg(s.raw_height);
            return false;
        }
        return true;
    }

    // Orientation from the camera's flip (LibRaw's 0..7 code of rotations and mirrors).
    int orientation() const {
        static const int kFromFlip[8] = {1, 2, 4, 3, 5, 8, 6, 7};
        return kFromFlip[raw->imgdata.sizes.flip & 7];
    }

    // The output size of a full or half-size decode, as LibRaw will make it (its own size
    // query would leave the session unable to decode).
    QSize outputSize(bool half) {
        const libraw_image_sizes_t& s = raw->imgdata.sizes;
        const int shrink = half && raw->imgdata.idata.filters ? 1 : 0; // only mosaic data halves
        double w = (s.width + shrink) >> shrink, h = (s.height + shrink) >> shrink;
        if (const int fuji = raw->is_fuji_rotated()) {
            // A sensor turned by 45 degrees: LibRaw turns the picture back.
            const int fw = (fuji - 1 + shrink) >> shrink;
            w = int(fw / std::sqrt(0.5));
            h = int((h - fw) / std::sqrt(0.5));
        } else if (s.pixel_aspect < 0.995 && s.pixel_aspect > 0) {
            h = int(h / s.pixel_aspect + 0.5);
        } else if (s.pixel_aspect > 1.001) {
            w = int(w * s.pixel_aspect + 0.5);
        }
        return QSize(int(w), int(h));
    }
};

// RGB16 image from LibRaw's memory image.
vips::VImage fromMemImage(const libraw_processed_image_t* mem) {
    const VipsBandFormat fmt = mem->bits == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    VipsInterpretation interp = VIPS_INTERPRETATION_sRGB;
    if (mem->colors == 1)
        interp = fmt == VIPS_FORMAT_USHORT ? VIPS_INTERPRETATION_GREY16 : VIPS_INTERPRETATION_B_W;
    else if (fmt == VIPS_FORMAT_USHORT)
        interp = VIPS_INTERPRETATION_RGB16;
    return imageFromMemory(mem->data, mem->data_size, mem->width, mem->height, mem->colors, fmt, interp);
}

vips::VImage tagged(vips::VImage im) {
    const QByteArray icc = ColorSpace::sRGB().icc();
    im = im.copy();
    vips_image_set_blob_copy(im.get_image(), VIPS_META_ICC_NAME, icc.constData(), size_t(icc.size()));
    return im;
}

// The embedded preview when it shows the whole picture at least atLeast large, in sRGB.
std::optional<vips::VImage> preview(Session& s, QSize full, QSize atLeast) {
    LibRaw& raw = *s.raw;
    const libraw_thumbnail_t& t = raw.imgdata.thumbnail;
    if (t.twidth < atLeast.width() || t.theight < atLeast.height() || full.isEmpty()) return std::nullopt;
    // Another crop or a turned preview would not match the picture the full decode gives.
    const double want = double(full.width()) / full.height(), have = double(t.twidth) / t.theight;
    if (std::abs(have / want - 1) > 0.01) return std::nullopt;
    // A camera set to another colour space writes its preview in it, untagged.
    const int cs = raw.imgdata.color.ExifColorSpace;
    if (cs != LIBRAW_COLORSPACE_NotFound && cs != LIBRAW_COLORSPACE_sRGB && cs != LIBRAW_COLORSPACE_Unknown)
        return std::nullopt;
    if (raw.unpack_thumb() != LIBRAW_SUCCESS || !s.errors.first.isEmpty()) {
        s.errors.first.clear(); // a damaged preview: the RAW data itself decides
        return std::nullopt;
    }
    if (t.tformat != LIBRAW_THUMBNAIL_JPEG && t.tformat != LIBRAW_THUMBNAIL_BITMAP) return std::nullopt;
    int rc = 0;
    libraw_processed_image_t* mem = raw.dcraw_make_mem_thumb(&rc);
    if (!mem) return std::nullopt;
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owner(
        mem, &LibRaw::dcraw_clear_mem);
    try {
        if (mem->type == LIBRAW_IMAGE_BITMAP) return fromMemImage(mem).copy_memory();
        if (mem->type != LIBRAW_IMAGE_JPEG) return std::nullopt;
        int shrink = 1;
        for (int f : {8, 4, 2}) {
            if (t.twidth / f >= atLeast.width() && t.theight / f >= atLeast.height()) {
                shrink = f;
                break;
            }
        }
        VipsBlob* blob = vips_blob_copy(mem->data, mem->data_size);
        vips::VImage im;
        try {
            im = vips::VImage::jpegload_buffer(blob, vips::VImage::option()
                                                         ->set("shrink", shrink)
                                                         ->set("fail_on", VIPS_FAIL_ON_ERROR)
                                                         ->set("autorotate", false));
            im = im.colourspace(VIPS_INTERPRETATION_sRGB).copy_memory();
        } catch (...) {
            vips_area_unref(VIPS_AREA(blob));
            throw;
        }
        vips_area_unref(VIPS_AREA(blob));
        if (im.width() < atLeast.width() || im.height() < atLeast.height() || im.bands() != 3)
            return std::nullopt;
        return im;
    } catch (const vips::VError&) {
        vips_error_clear(); // a broken preview: the RAW data itself decides
    }
    return std::nullopt;
}

} // namespace

QString typeFromSignature(const QString& path, const QByteArray& givenHead, bool* certain) {
    *certain = true;
    QByteArray head = givenHead;
    if (head.size() < 16) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) head = f.read(64);
    }
    if (head.startsWith("FUJIFILM")) return Type::RAF;
    if (head.size() >= 12 && head.mid(4, 8) == "ftypcrx ") return Type::CR3;
    if (head.size() >= 14 && head.startsWith("II") && head.mid(6, 8) == "HEAPCCDR") return Type::CRW;
    if (head.startsWith("IIRO") || head.startsWith("IIRS") || head.startsWith("MMOR")) return Type::ORF;
    if (head.startsWith(QByteArray("IIU\0", 4))) return Type::RW2;
    const bool tiff = head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4));
    if (!tiff || head.size() < 16) return {};
    if (head.mid(8, 2) == "CR") return Type::CR2;
    const std::optional<Ifd0> ifd = readIfd0(path);
    if (!ifd) return {};
    if (ifd->dng) return Type::DNG;
    // Plain TIFF headers: only the maker's name hints at RAW data; LibRaw has the last word.
    *certain = false;
    const QByteArray make = ifd->make.trimmed().toUpper();
    if (make.startsWith("NIKON")) return Type::NEF;
    if (make.startsWith("SONY")) return Type::ARW;
    if (make.startsWith("PENTAX") || make.startsWith("RICOH") || make.startsWith("ASAHI")) return Type::PEF;
    if (make.startsWith("CANON")) return Type::CR2;
    return {};
}

std::optional<ExtraHeader> header(const QString& path, QString* error, bool* notRaw) {
    bool certain = false;
    ExtraHeader h;
    h.type = typeFromSignature(path, {}, &certain);
    try {
        Session s;
        if (!s.open(path, error, notRaw)) return std::nullopt;
        const QSize size = s.outputSize(false);
        h.width = size.width();
        h.height = size.height();
        h.bands = 3;
        h.bitsPerSample = 16;
        h.interpretation = VIPS_INTERPRETATION_RGB16;
        h.orientation = s.orientation();
        h.icc = ColorSpace::sRGB().icc();
        return h;
    } catch (const std::bad_alloc&) {
        if (error) *error = QStringLiteral("not enough memory to read the file");
    }
    return std::nullopt;
}

std::optional<vips::VImage> decode(const QString& path, QSize atLeast, QString* error) {
    Session s;
    if (!s.open(path, error, nullptr)) return std::nullopt;
    LibRaw& raw = *s.raw;
    const QSize full = s.outputSize(false);
    bool half = false;
    if (atLeast.isValid()) {
        if (auto p = preview(s, full, atLeast)) return tagged(*p);
        const QSize halfSize = s.outputSize(true);
        half = halfSize.width() >= std::max(1, atLeast.width()) &&
               halfSize.height() >= std::max(1, atLeast.height());
    }
    raw.imgdata.params.half_size = half ? 1 : 0;
    int rc = raw.unpack();
    if (rc == LIBRAW_SUCCESS && s.errors.first.isEmpty()) rc = raw.dcraw_process();
    if (!s.errors.first.isEmpty()) {
        if (error) *error = s.errors.first;
        return std::nullopt;
    }
    if (rc != LIBRAW_SUCCESS) {
        if (error) *error = libRawError(rc);
        return std::nullopt;
    }
    libraw_processed_image_t* mem = raw.dcraw_make_mem_image(&rc);
    if (!mem) {
        if (error) *error = libRawError(rc);
        return std::nullopt;
    }
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> owner(
        mem, &LibRaw::dcraw_clear_mem);
    raw.recycle(); // its working buffers go before the copy below
    return tagged(fromMemImage(mem));
}

} // namespace imaging::detail::raw
