#pragma once
// The updater's lines in the system log (syslog, ident "vantrell"). Levels are the numbers the
// updater has always used: 1003 for failures (LOG_ERR), 1005 for progress and the user's choices
// (LOG_NOTICE). Lines are fixed English texts. Any thread; tests replace the sink.

#include <QString>

#include <functional>

namespace updater {

inline constexpr int kLogFailure = 1003;
inline constexpr int kLogProgress = 1005;

void Log(int level, const QString& text);

// Replaces the system log (an empty hook restores it). Returns the previous hook. GUI thread.
using LogHook = std::function<void(int level, const QString& text)>;
LogHook setLogHook(LogHook hook);

} // namespace updater
