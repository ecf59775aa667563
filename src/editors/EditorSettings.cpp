/*
 * Hands the window straight to settings::engineSettings and returns its result unchanged.
 */
#include "editors/EditorSettings.h"

#include "settings/EngineSources.h"

namespace editors {

engine::EngineSettings windowSettings(const SettingsWindow& window) {
    return settings::engineSettings(window);
}

} // namespace editors
