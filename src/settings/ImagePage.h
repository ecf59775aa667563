#pragma once
// The Image page (page 0 of PagePanel3): output format and quality, resize mode, unit, sizes and
// crop rectangle (the sub-panel PagePanel4), DPI, rotation and mirroring.

#include "settings/SettingsPage.h"

namespace settings {

class ImagePage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
};

} // namespace settings
