#include "settings/SharpBlurPage.h"

#include "settings/ControlKinds.h"

namespace settings {

void SharpBlurPage::addControls(ControlTable&) {}

} // namespace settings
