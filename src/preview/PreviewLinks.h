#pragma once
// Fills the settings window's live-preview hooks (settings/SettingsHooks.h) with the preview
// window: shown, open, update. Called once at start-up (and by tests after resetHooks()).

namespace preview {
void installLinks();
}
