#include "settings/HistogramPage.h"

#include "settings/ControlKinds.h"

namespace settings {

void HistogramPage::addControls(ControlTable&) {}

} // namespace settings
