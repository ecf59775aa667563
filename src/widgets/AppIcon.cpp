#include "widgets/AppIcon.h"

#include "widgets/BundleResources.h"

#include <QDir>

namespace AppIcon {

namespace {
const QImage& source() {
    static const QImage pic = [] {
        // Without the folder, nothing: a bare name would be looked for in the current folder.
        const QString folder = BundleResources::resourcesFolder();
        return folder.isEmpty() ? QImage() : QImage(QDir(folder).filePath(QStringLiteral("vantrell.png")));
    }();
    return pic;
}
} // namespace

QIcon icon() {
    const QImage& pic = source();
    return pic.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pic));
}

QImage image(int size) {
    const QImage& pic = source();
    if (pic.isNull()) return {};
    return pic.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace AppIcon
