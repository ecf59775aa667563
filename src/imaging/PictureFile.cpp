#include "imaging/ExtraReaders_p.h"
#include "imaging/FileSniff_p.h"
#include "imaging/ImageSource.h"
#include "imaging/VipsLoad_p.h"

#include <QFileInfo>

namespace imaging {

bool isPictureFile(const QString& path) {
    ensureVips();
    const QFileInfo info(path);
    if (!info.isFile() || info.size() == 0) return false;
    // Only the content decides; no pixels are decoded, so a folder scan stays quick.
    const QByteArray head = detail::readHead(path);
    if (const auto choice = detail::extraReaderFor(path, head)) {
        // A RAW file or icon whose pixels turn out damaged fails when converted, with the reason.
        if (choice->certain) return true;
        bool fallBack = false;
        if (detail::extraHeader(choice->reader, path, 0, nullptr, &fallBack)) return true;
        if (!fallBack) return false;
    }
    // A file whose loader search the helper had to stop is left out.
    const QString loader = detail::findLoader(path, head);
    if (loader.isEmpty()) return false;
    return !detail::typeForLoader(loader, head, path).isEmpty();
}

} // namespace imaging
