/*
 * Carries pixels between Qt and vips, with the two differing in row padding, channel order and the
 * way alpha is stored. Each direction goes through a byte-ordered QImage format, RGB888 or
 * RGBA8888, whose layout matches vips' interleaved bands. Both directions copy the pixels, so
 * neither result depends on the lifetime of its source. qImageFromVips also runs the pending vips
 * pipeline, so errors from earlier lazy steps can surface there.
 */
#include "imaging/ops/QtBridge.h"

#include "imaging/Image.h"
#include "imaging/ops/ColorModel.h"
#include "imaging/ops/OpSupport.h"

#include <cstring>
#include <memory>

namespace imaging {

std::optional<vips::VImage> vipsFromQImage(const QImage& img, QString* error) {
    ensureVips();
    // A null QImage has sides of 0, so it gets the size message with 0 x 0.
    if (img.isNull() || !ops::sideInRange(img.width()) || !ops::sideInRange(img.height())) {
        if (error) *error = ops::sizeError(img.width(), img.height());
        return std::nullopt;
    }
    const bool alpha = img.hasAlphaChannel();
    // RGBA8888 holds straight alpha, so premultiplied sources have their colours divided back out
    // here.
    const QImage src = img.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const int bands = alpha ? 4 : 3;
    return ops::guarded(
        [&] {
            // Rows of a QImage are padded to 4 bytes; vips wants them packed.
            const size_t row = size_t(src.width()) * bands;
            // At width 5 an RGB row takes 15 bytes here but 16 in the QImage. The buffer dies with
            // this lambda, which is why the vips image must own a copy.
            std::vector<unsigned char> packed(row * src.height());
            for (int y = 0; y < src.height(); ++y)
                std::memcpy(packed.data() + row * y, src.constScanLine(y), row);
            const vips::VImage out = ops::imageFromMemoryCopy(packed.data(), packed.size(), src.width(),
                                                              src.height(), bands, VIPS_FORMAT_UCHAR);
            // An image made from raw bytes carries no colour meaning, so it is labelled sRGB.
            return out.copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
        },
        error);
}

// Returns a null QImage on failure.
QImage qImageFromVips(const vips::VImage& img, QString* error) {
    ensureVips();
    if (!ops::sideInRange(img.width()) || !ops::sideInRange(img.height())) {
        if (error) *error = ops::sizeError(img.width(), img.height());
        return {};
    }
    try {
        // 16-bit pictures are scaled, not clipped, into 8 bits.
        vips::VImage src = img.format() == VIPS_FORMAT_USHORT  ? toDepth(img, VIPS_FORMAT_UCHAR)
                           : img.format() == VIPS_FORMAT_UCHAR ? img
                                                               : img.cast(VIPS_FORMAT_UCHAR);
        const bool alpha = src.has_alpha();
        // Grey, with or without alpha, repeats its band three times, as the Qt formats used below
        // need three colour bytes. Without alpha, a is just the grey band again and goes unused.
        if (src.bands() - (alpha ? 1 : 0) == 1) {
            vips::VImage g = src.extract_band(0), a = src.extract_band(src.bands() - 1);
            src = vips::VImage::bandjoin({g, g, g});
            if (alpha) src = src.bandjoin(a);
        } else if (src.bands() > (alpha ? 4 : 3)) {
            src = src.extract_band(0, vips::VImage::option()->set("n", alpha ? 4 : 3));
        }
        const int bands = alpha ? 4 : 3;
        size_t size = 0;
        std::unique_ptr<void, decltype(&g_free)> data(src.write_to_memory(&size), &g_free);
        // The row length is passed explicitly because vips writes packed rows, while QImage would
        // otherwise assume rows padded to 4 bytes. wrapped only borrows the buffer, so it must not
        // be returned itself.
        QImage wrapped(static_cast<const uchar*>(data.get()), src.width(), src.height(), src.width() * bands,
                       alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        // convertToFormat copies, so the vips buffer can go when we return.
        return wrapped.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    } catch (const vips::VError& e) {
        if (error) *error = QString::fromUtf8(e.what()).trimmed();
    }
    return {};
}

} // namespace imaging
