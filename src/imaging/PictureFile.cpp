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
    const QString loader = detail::findLoader(path);
    if (loader.isEmpty()) return false;
    return !detail::typeForLoader(loader, detail::readHead(path), path).isEmpty();
}

} // namespace imaging
