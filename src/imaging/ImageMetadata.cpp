/*
 * Gives the metadata containers value semantics and hands edits to the merge helpers, which get
 * them by reference while the exiv2 lock is held. A move leaves the source without containers, so
 * reads test for null and edits go through data(), which makes an empty set first.
 */
#include "imaging/ImageMetadata.h"
#include "imaging/Init.h"
#include "imaging/MetadataMerge_p.h"

namespace imaging {

ImageMetadata::ImageMetadata() : d(std::make_unique<Data>()) {}
ImageMetadata::~ImageMetadata() = default;
// The read groups are shared between copies: they are never changed after reading.
ImageMetadata::ImageMetadata(const ImageMetadata& other)
    : d(other.d ? std::make_unique<Data>(*other.d) : std::make_unique<Data>()) {}
ImageMetadata& ImageMetadata::operator=(const ImageMetadata& other) {
    // Assigning from a moved-from object makes a fresh empty Data, so the target is not left null.
    if (this != &other) d = other.d ? std::make_unique<Data>(*other.d) : std::make_unique<Data>();
    return *this;
}
ImageMetadata::ImageMetadata(ImageMetadata&&) noexcept = default;
ImageMetadata& ImageMetadata::operator=(ImageMetadata&&) noexcept = default;

ImageMetadata::Data& ImageMetadata::data() {
    if (!d) d = std::make_unique<Data>();
    return *d;
}

bool ImageMetadata::isEmpty() const {
    // byteOrder and groups do not count: with either set and the four containers empty, this is
    // still true.
    return !d || (d->exif.empty() && d->iptc.empty() && d->xmp.empty() && d->photoshop.isEmpty());
}

bool ImageMetadata::setValueMatchingImageProperty(const QString& group, const QString& key,
                                                  const QVariant& value) {
    try {
        const auto lock = detail::lockExiv2();
        // Exif and groups are not passed, so both keep their earlier values.
        return metadata::detail::setMatching(group, key, value, data().xmp, data().iptc);
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

void ImageMetadata::removeImagePropertyGroup(const QString& group) {
    try {
        const auto lock = detail::lockExiv2();
        Data& m = data();
        metadata::detail::removeGroup(group, m.exif, m.iptc, m.xmp);
    } catch (const Exiv2::AnyError&) {
        // exiv2 throws only for keys it does not know; the ones used here are its own.
    }
}

} // namespace imaging
