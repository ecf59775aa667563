/*
 * Sends a picture to the raw, icon or tiffplanar reader and brings their results into one form.
 * The file's first bytes, or a TIFF page's layout, pick the reader; the header and decode calls
 * then take that choice, each going to the helper process when extraReadersInHelper() says so and
 * otherwise running the reader here. Failures come back as std::nullopt, with the reason in *error
 * if the caller gave one.
 */
#include "imaging/ExtraReaders_p.h"
#include "imaging/isolation/Isolation_p.h"

#include <QFileInfo>

namespace imaging::detail {

std::optional<ExtraChoice> extraReaderFor(const QString& path, const QByteArray& head) {
    bool certain = false;
    if (!raw::typeFromSignature(path, head, &certain).isEmpty())
        return ExtraChoice{ExtraReader::Raw, certain};
    if (icon::looksLikeIcon(head, QFileInfo(path).size())) return ExtraChoice{ExtraReader::Icon, true};
    return std::nullopt;
}

bool tiffPageNeedsExtraReader(const QString& path, int index) {
    return tiffplanar::needsOwnReader(path, index);
}

std::optional<ExtraHeader> extraHeader(ExtraReader reader, const QString& path, int index, QString* error,
                                       bool* fallBack) {
    // Decoders' faults stay in the helper process (DecoderIsolation.h).
    if (extraReadersInHelper()) return extraHeaderInHelper(reader, path, index, error, fallBack);
    // Cleared first, so that the returns below leave it false unless the RAW case sets it.
    if (fallBack) *fallBack = false;
    const auto noSuchImage = [&]() -> std::optional<ExtraHeader> {
        if (error) *error = QStringLiteral("the file has no image %1").arg(index);
        return std::nullopt;
    };
    switch (reader) {
    case ExtraReader::Raw: {
        // A RAW file counts as one image: index 1 ends in "the file has no image 1".
        if (index != 0) return noSuchImage();
        bool notRaw = false;
        auto h = raw::header(path, error, &notRaw);
        if (!h && notRaw && fallBack) {
            // Only a maker's name said RAW: a plain TIFF from that camera or scanner.
            bool certain = true;
            // The first bytes are not at hand here, so the signature is judged again with an empty
            // head. As certain starts true, the file goes back to vips only if this call clears
            // it; a file with a sure RAW signature keeps its error.
            raw::typeFromSignature(path, {}, &certain);
            *fallBack = !certain;
        }
        return h;
    }
    case ExtraReader::Icon:
        if (index != 0) return noSuchImage();
        return icon::header(path, error);
    case ExtraReader::TiffPlanar:
        if (error) *error = QStringLiteral("vips reads the header of this TIFF page");
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<vips::VImage> extraDecode(ExtraReader reader, const QString& path, int index, QSize atLeast,
                                        QString* error) {
    if (extraReadersInHelper()) return extraDecodeInHelper(reader, path, index, atLeast, error);
    // Only for TIFF does index select a page.
    if (index != 0 && reader != ExtraReader::TiffPlanar) {
        if (error) *error = QStringLiteral("the file has no image %1").arg(index);
        return std::nullopt;
    }
    try {
        switch (reader) {
        case ExtraReader::Raw:
            return raw::decode(path, atLeast, error);
        case ExtraReader::Icon:
            return icon::decode(path, error);
        case ExtraReader::TiffPlanar:
            return tiffplanar::decode(path, index, error);
        }
    } catch (const vips::VError& e) {
        // vips gathers error text in a shared buffer; left there, it would turn up in later
        // messages. The exception holds its own copy.
        vips_error_clear();
        if (error) *error = QString::fromUtf8(e.what()).trimmed();
    } catch (const std::bad_alloc&) {
        if (error) *error = QStringLiteral("not enough memory to decode the picture");
    }
    return std::nullopt;
}

} // namespace imaging::detail
