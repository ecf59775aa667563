/*
 * Stores the texts, levels and date that threads share, all behind one mutex. Accessors copy
 * values in and out under the lock, so no caller holds a reference to the shared data. Each call
 * is whole by itself, but a get followed by a set is not one step.
 */
#include "core/GlobalProperties.h"

#include <mutex>

namespace GlobalProperties {

namespace {
std::mutex gMutex;
QString gProgressText, gProgresstext2, gOpeninFinderFile, gOutputFolder;
LevelsRanges gLevels;
QDateTime gDateValue = QDateTime::currentDateTime();

template <typename T>
T get(const T& v) {
    std::lock_guard lock(gMutex);
    // The copy is made before the lock is released.
    return v;
}
template <typename T>
void set(T& v, const T& value) {
    std::lock_guard lock(gMutex);
    v = value;
}
} // namespace

QString ProgressText() { return get(gProgressText); }
void setProgressText(const QString& path) { set(gProgressText, path); }
QString progresstext2() { return get(gProgresstext2); }
void setProgresstext2(const QString& path) { set(gProgresstext2, path); }
QString OpeninFinderFile() { return get(gOpeninFinderFile); }
void setOpeninFinderFile(const QString& path) { set(gOpeninFinderFile, path); }
bool setOpeninFinderFileIfEmpty(const QString& path) {
    // Test and write share one lock, so of several threads only one can fill the empty path.
    // Calling the getter or setter here would lock the mutex twice.
    std::lock_guard lock(gMutex);
    if (!gOpeninFinderFile.isEmpty()) return false;
    gOpeninFinderFile = path;
    return true;
}
QString outputFolder() { return get(gOutputFolder); }
void setOutputFolder(const QString& path) { set(gOutputFolder, path); }

LevelsRanges levels() { return get(gLevels); }
void setLevels(const LevelsRanges& ranges) { set(gLevels, ranges); }
QDateTime dateValue() { return get(gDateValue); }
void setDateValue(const QDateTime& value) { set(gDateValue, value); }

} // namespace GlobalProperties
