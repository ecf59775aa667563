#pragma once
// App-wide state shared by the GUI thread and the conversion engine's worker thread.
// Flags and counters are atomics; texts and file paths sit behind one mutex with accessors; the
// twelve levels values are one locked struct the engine copies once per file; the date picker's
// value is mirrored here on every change so the engine never touches a widget.
// Everything not marked "shared" is used on the GUI thread only.

#include "core/LevelsRanges.h"
#include "imaging/Image.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class encoderEngine;
namespace imaging {
class LevelsEffect;
}

namespace GlobalProperties {

// Batch control (shared)
inline std::atomic<bool> isConverting{false};
inline std::atomic<bool> cancelProcess{false};
// Progress published by the engine (shared)
inline std::atomic<int> fototeller{0};
// Preference and system flags (shared)
inline std::atomic<bool> PrefKeepOriginalData{false};
// The system is new enough for every filter: both flags hold on this platform.
inline std::atomic<bool> IsOSLion{true};
inline std::atomic<bool> IsOSMavericks{true};
// Levels (shared)
inline std::atomic<bool> histrogramIniDone{false};

// Texts and files (shared, locked). An empty path means "none".
QString ProgressText();
void setProgressText(const QString& path);
QString progresstext2();
void setProgresstext2(const QString& path);
QString OpeninFinderFile();
void setOpeninFinderFile(const QString& path);
// Sets it only while it is empty; returns whether it did.
bool setOpeninFinderFileIfEmpty(const QString& path);
QString outputFolder();
void setOutputFolder(const QString& path);

// The twelve levels range values (shared, locked).
LevelsRanges levels();
void setLevels(const LevelsRanges& ranges);

// Mirror of the settings window's original-date picker (shared, locked).
QDateTime dateValue();
void setDateValue(const QDateTime& value);

// GUI thread only.
inline QStringList bestanden;
// The batch's engine (encoderEngine::batchAlive() tells whether its thread still runs).
inline std::shared_ptr<encoderEngine> encoder;
inline int mouseposX = 0, mouseposY = 0;
inline int cacheud = 0;
inline bool PopupShown = false;
// The image-info popup window while it exists (a QWidget; held as a QObject so the engine
// library needs no widgets).
inline QPointer<QObject> m;
inline int croprecX = 0, croprecY = 0, croprecwidth = 0, croprecheight = 0;
// The levels page's effect (made by Update Histogram; none before), the reduced picture its
// histograms were counted from, and that picture levelled for the live preview.
inline std::shared_ptr<imaging::LevelsEffect> hg;
inline imaging::Image HistpreviewImage;
inline imaging::Image Histimg;

} // namespace GlobalProperties
