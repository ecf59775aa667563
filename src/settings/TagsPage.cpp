#include "settings/TagsPage.h"

#include "settings/ControlKinds.h"

namespace settings {

void TagsPage::addControls(ControlTable&) {}

} // namespace settings
