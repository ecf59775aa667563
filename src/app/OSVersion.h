#pragma once
// The system-version gate of start-up, as a pure function of a version provider.
// A version is written one hexadecimal digit per part, 0x1074 for 10.7.4 and 0x1090 for
// 10.9.0; a provider answers nullopt when its query fails. Each decision asks anew.

#include <QString>

#include <functional>
#include <optional>

namespace OSVersion {

using Provider = std::function<std::optional<int>()>;

struct Decision {
    bool refuse = false;       // too old: tell the user and quit with exit code 0
    bool setLion = false;      // set IsOSLion (strictly above 10.7.0)
    bool setMavericks = false; // set IsOSMavericks (10.9.0 or later)
};

// Asks the provider three times, once per decision. A failed query makes its decision false.
Decision gate(const Provider& ask);

// The message shown when the gate refuses.
QString tooOldMessage();

// The provider start-up uses: this platform offers every feature the flags guard, so it reports
// a version at or above every threshold.
Provider hostProvider();
inline constexpr int kHostVersion = 0x1099;

} // namespace OSVersion
