/*
 * Stateless number rules for the editors: Int rounds, editorHeight derives a window height through
 * it, and textReadAs tries candidate texts by reading each one back.
 */
#include "editors/EditorGeometry.h"

#include "platform/Numbers.h"

#include <cmath>
#include <cstdlib>

namespace editors {

int Int(double x) {
    return platform::toInt32(platform::Round(x));
}

QString textReadAs(long long wanted, double exact, const std::function<QString(double)>& format,
                   const std::function<long long(const QString&)>& read) {
    const double below = std::floor(exact * 100);
    QString best;
    long long bestMiss = 0;
    double bestOff = 0;
    // For exact 12.344, below is 1234 and the candidates are 12.33, 12.34, 12.35 and 12.36.
    for (int k = -1; k <= 2; ++k) {
        const QString text = format((below + k) / 100);
        const long long miss = std::llabs(read(text) - wanted);
        const double off = std::abs(platform::Val(text) - exact);
        if (best.isEmpty() || miss < bestMiss || (miss == bestMiss && off < bestOff)) {
            best = text;
            bestMiss = miss;
            bestOff = off;
        }
    }
    return best;
}

int editorHeight(int width, double pictureAspectRatio, int strip) {
    // Written as a negation so that NaN gives 0 too.
    if (!(pictureAspectRatio > 0)) return 0;
    return Int(width / pictureAspectRatio) + strip;
}

} // namespace editors
