#include "imaging/Init.h"

#include <QLoggingCategory>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <mutex>

namespace imaging::detail {

namespace {

// exiv2's remarks on the files it reads: off unless asked for with the logging rule
// QT_LOGGING_RULES="vantrell.metadata.debug=true".
Q_LOGGING_CATEGORY(lcMetadata, "vantrell.metadata", QtInfoMsg)

std::mutex xmpLock;
void lockXmp(void*, bool lock) {
    if (lock)
        xmpLock.lock();
    else
        xmpLock.unlock();
}

// exiv2 speaks of odd but readable files (a directory it skips, an offset out of bounds) on
// stderr by default: hundreds of lines for photos that convert fine. Its failures reach us as
// exceptions and become messages; its remarks go to our log. Any thread.
void logExiv2(int level, const char* text) {
    if (!text || !lcMetadata().isDebugEnabled()) return;
    const char* kind = level >= Exiv2::LogMsg::error  ? "error"
                       : level == Exiv2::LogMsg::warn ? "warning"
                                                      : "info";
    qCDebug(lcMetadata).noquote() << "exiv2" << kind << QString::fromUtf8(text).trimmed();
}
} // namespace

void initExiv2() {
    // Files are read and written side by side: XMP's namespace registry is shared, and exiv2
    // guards it only with a lock function given here.
    Exiv2::XmpParser::initialize(lockXmp, nullptr);
    Exiv2::LogMsg::setHandler(logExiv2);
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
}

std::unique_lock<std::recursive_mutex> lockExiv2() {
    static std::recursive_mutex m;
    return std::unique_lock<std::recursive_mutex>(m);
}

} // namespace imaging::detail
