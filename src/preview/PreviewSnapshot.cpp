#include "preview/PreviewSnapshot.h"

#include "engine/SettingsFields.h"
#include "engine/encoderEngine.h"
#include "settings/EngineSources.h"
#include "settings/PreviewToggle.h"
#include "settings/SettingsWindow.h"

#include <QtDebug>

#include <stdexcept>

namespace preview {

engine::EngineSettings settingsSnapshot(const SettingsWindow* window) {
    engine::EngineSettings s = engine::EngineSettings::windowDefaults();
    if (!window) return s;
    for (const settings::EngineSource& source : settings::engineSources()) {
        QString value;
        try {
            value = settings::settingText(*window, source);
        } catch (const std::logic_error&) {
            continue; // a control the window does not have (yet): the default stays
        }
        QString error;
        if (!engine::setSettingsField(s, QString::fromLatin1(source.field), value, &error))
            qWarning().noquote() << "preview:" << error;
    }
    return s;
}

PreviewRequest currentRequest(const QString& path) {
    PreviewRequest r;
    r.path = path;
    r.settings = settingsSnapshot(SettingsWindow::existing());
    r.context = encoderEngine::contextForFile();
    r.original = settings::PreviewToggle::instance().togglePreview();
    return r;
}

} // namespace preview
