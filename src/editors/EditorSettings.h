#pragma once
// The engine's settings as the settings window holds them at this moment, read control by control
// as the batch start copies them: what the watermark-position editor builds its watermark from,
// and what a batch started now would use. Fields of the output sheet and the preferences keep the
// window's defaults. GUI thread only (it reads widgets).

#include "engine/EngineSettings.h"

class SettingsWindow;

namespace editors {

engine::EngineSettings windowSettings(const SettingsWindow& window);

} // namespace editors
