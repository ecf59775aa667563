#include "editors/EditorSettings.h"

#include "engine/SettingsFields.h"
#include "settings/EngineSources.h"
#include "settings/SettingsWindow.h"

#include <stdexcept>

namespace editors {

engine::EngineSettings windowSettings(const SettingsWindow& window) {
    engine::EngineSettings s = engine::EngineSettings::windowDefaults();
    for (const settings::EngineSource& source : settings::engineSources()) {
        try {
            QString error;
            engine::setSettingsField(s, QString::fromLatin1(source.field),
                                     settings::settingText(window, source), &error);
        } catch (const std::logic_error&) {
            // A control the window lacks leaves the default, as at batch start.
        }
    }
    return s;
}

} // namespace editors
