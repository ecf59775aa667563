#pragma once
// HUDToolbar: the tab bar of the settings window's adjustment side. From left to right: Adjust,
// Histogram, Sharp/Blur, Effects (60 wide), Watermark and, at the right end, Back. The five page
// tabs show their page of PagePanel2; Back turns the window back to the output side. After every
// click exactly one flag is set. GUI thread only.

#include "settings/TabBar.h"

class HUDToolbar : public TabBar {
    Q_OBJECT
public:
    explicit HUDToolbar(QWidget* parent = nullptr);

    bool activeToolbar1() const { return activeToolbar(1); }
    bool activeToolbar2() const { return activeToolbar(2); }
    bool activeToolbar3() const { return activeToolbar(3); }
    bool activeToolbar4() const { return activeToolbar(4); }
    bool activeToolbar5() const { return activeToolbar(5); }
    bool activeToolbar6() const { return activeToolbar(6); }

protected:
    void released(int n) override;
};
