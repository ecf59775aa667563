/*
 * Sends each line to the hook if one is set, otherwise to syslog. One mutex guards the hook, and
 * syslog is opened by the first line that needs it.
 */
#include "updater/UpdaterLog.h"

#include <mutex>

#include <syslog.h>

namespace updater {

namespace {

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}

LogHook& currentHook() {
    static LogHook hook;
    return hook;
}

int priorityFor(int level) {
    // The numbering runs from 1000 (emergency) to 1007 (debug), as syslog's priorities do from 0.
    const int p = level - 1000;
    return p >= LOG_EMERG && p <= LOG_DEBUG ? p : LOG_NOTICE;
}

} // namespace

void Log(int level, const QString& text) {
    LogHook hook;
    {
        // The hook is copied here and called after unlocking: the mutex is not recursive, so a
        // hook that calls Log would block.
        std::lock_guard lock(hookMutex());
        hook = currentHook();
    }
    if (hook) {
        hook(level, text);
        return;
    }
    static std::once_flag opened;
    std::call_once(opened, [] { ::openlog("vantrell", LOG_PID, LOG_USER); });
    ::syslog(priorityFor(level), "%s", text.toUtf8().constData());
}

LogHook setLogHook(LogHook hook) {
    std::lock_guard lock(hookMutex());
    return std::exchange(currentHook(), std::move(hook));
}

} // namespace updater
