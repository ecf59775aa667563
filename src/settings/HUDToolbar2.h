#pragma once
// HUDToolbar2: the tab bar of the settings window's output side. From left to right: Image, Tags,
// Filters and, at the right end, Save. Image and Tags show their output page, Filters turns the
// window over to the adjustment side on its Adjust page, Save opens the preset-name dialog.
// Only the Image and Tags tabs are ever drawn highlighted. GUI thread only.

#include "settings/TabBar.h"

class HUDToolbar2 : public TabBar {
    Q_OBJECT
public:
    explicit HUDToolbar2(QWidget* parent = nullptr);

    bool activeToolbar1() const { return activeToolbar(1); }
    bool activeToolbar2() const { return activeToolbar(2); }
    bool activeToolbar3() const { return activeToolbar(3); }
    bool activeToolbar4() const { return activeToolbar(4); }

protected:
    void released(int n) override;
};
