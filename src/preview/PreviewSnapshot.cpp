/*
 * Collects a render's inputs from live GUI state into plain values. The load and generation
 * stamps, room and followed keep their defaults here; the scheduler and the preview window set
 * them afterwards.
 */
#include "preview/PreviewSnapshot.h"

#include "engine/encoderEngine.h"
#include "settings/EngineSources.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsWindow.h"

namespace preview {

engine::EngineSettings settingsSnapshot(const SettingsWindow* window) {
    return window ? settings::engineSettings(*window) : engine::EngineSettings::windowDefaults();
}

PreviewRequest currentRequest(const QString& path) {
    PreviewRequest r;
    r.path = path;
    // May be null, which settingsSnapshot() turns into the defaults.
    r.settings = settingsSnapshot(SettingsWindow::existing());
    r.context = encoderEngine::contextForFile();
    r.original = settings::PreviewToggle::instance().togglePreview();
    return r;
}

} // namespace preview
