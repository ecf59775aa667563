#pragma once
// The Histogram page (page 4 of PagePanel2): levels with the histogram.

#include "settings/SettingsPage.h"

namespace settings {

class HistogramPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
};

} // namespace settings
