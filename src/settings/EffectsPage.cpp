#include "settings/EffectsPage.h"

#include "settings/ControlKinds.h"

namespace settings {

void EffectsPage::addControls(ControlTable&) {}

} // namespace settings
