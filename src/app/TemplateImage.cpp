#include "app/TemplateImage.h"

#include "imaging/Image.h"
#include "imaging/ops/QtBridge.h"

#include <vips/vips8>

namespace TemplateImage {

QImage render(const QByteArray& pdf, QSize size, qreal devicePixelRatio, const QColor& tint) {
    if (pdf.isEmpty() || size.isEmpty()) return {};
    imaging::ensureVips();
    QImage coverage;
    try {
        // Drawn at a density that gives the wanted pixels for a page of that many points.
        vips::VImage page =
            vips::VImage::new_from_buffer(pdf.constData(), size_t(pdf.size()), "",
                                          vips::VImage::option()->set("dpi", 72.0 * devicePixelRatio));
        coverage = imaging::qImageFromVips(page);
    } catch (const vips::VError&) {
        return {};
    }
    if (coverage.isNull()) return {};
    const QSize px = (QSizeF(size) * devicePixelRatio).toSize();
    coverage = coverage.convertToFormat(QImage::Format_ARGB32);
    if (coverage.size() != px)
        coverage = coverage.scaled(px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The shapes are dark on a clear or white page: how dark and how opaque a pixel is gives
    // its coverage, so either kind of page works.
    QImage out(coverage.size(), QImage::Format_ARGB32);
    for (int y = 0; y < coverage.height(); ++y) {
        const QRgb* in = reinterpret_cast<const QRgb*>(coverage.constScanLine(y));
        QRgb* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < coverage.width(); ++x) {
            const int a = qAlpha(in[x]) * (255 - qGray(in[x])) / 255;
            o[x] = qRgba(tint.red(), tint.green(), tint.blue(), a * tint.alpha() / 255);
        }
    }
    out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(devicePixelRatio);
    return out;
}

} // namespace TemplateImage
