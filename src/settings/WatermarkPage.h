#pragma once
// The Watermark page (page 2 of PagePanel2): image and text watermarks and their placement.

#include "settings/SettingsPage.h"

namespace settings {

class WatermarkPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
};

} // namespace settings
