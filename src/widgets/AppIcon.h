#pragma once
// The program's icon, read once from the Resources folder ("vantrell.png"). GUI thread only.
// A missing file gives a null image and an empty icon.

#include <QIcon>
#include <QImage>

namespace AppIcon {
QIcon icon();
// The icon scaled to size x size; null when there is none.
QImage image(int size);
} // namespace AppIcon
