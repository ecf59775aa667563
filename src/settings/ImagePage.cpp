#include "settings/ImagePage.h"

#include "settings/ControlKinds.h"
#include "settings/PagePanel.h"

namespace settings {

void ImagePage::addControls(ControlTable& t) {
    t.add<PagePanel>("PagePanel4", onPage("PagePanel3", 0, 25, 246, 362, 63)).values([](PagePanel& p) {
        p.setPanelCount(2);
        p.setValue(0);
    });
}

} // namespace settings
