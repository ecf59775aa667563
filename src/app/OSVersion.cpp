/*
 * Turns a reported version into start-up flags: 0x1069 only refuses, 0x1070 sets nothing, 0x1074
 * sets setLion, and the host's 0x1099 sets setLion and setMavericks.
 */
#include "app/OSVersion.h"

namespace OSVersion {

Decision gate(const Provider& ask) {
    Decision d;
    if (const auto v = ask(); v && *v < 0x1070) d.refuse = true;
    if (const auto v = ask(); v && *v > 0x1070) d.setLion = true;
    if (const auto v = ask(); v && *v >= 0x1090) d.setMavericks = true;
    return d;
}

QString tooOldMessage() {
    return QStringLiteral("Vantrell only works with Mac OS X 10.7 or later.");
}

Provider hostProvider() {
    return [] { return std::optional<int>(kHostVersion); };
}

} // namespace OSVersion
