#include "editors/EditorGeometry.h"

#include "platform/Numbers.h"

namespace editors {

int Int(double x) {
    return platform::toInt32(platform::Round(x));
}

int editorHeight(int width, double pictureAspectRatio, int strip) {
    if (!(pictureAspectRatio > 0)) return 0;
    return Int(width / pictureAspectRatio) + strip;
}

} // namespace editors
