#pragma once
// The Tags page (page 1 of PagePanel3): whether the source's metadata is copied, which groups are
// removed from the copy, and whether a new original date is written, with the date picker n3.
// Only the picker's host has a handler; nothing on the page dims another control.

#include "settings/SettingsPage.h"

class QWidget;
class ViewHost;

namespace settings {

class TagsPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;

    // Builds the date picker filling the host, set to now, keeps it in the window's n3 and mirrors
    // its value into GlobalProperties::setDateValue from then on.
    QWidget* CocoaControlMBS1_GetView(ViewHost& host);
};

} // namespace settings
