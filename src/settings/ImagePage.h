#pragma once
// The Image page (page 0 of PagePanel3): output format and quality, the one-PDF option, resize mode
// and unit with the size fields or the crop rectangle (the sub-panel PagePanel4: page 0 width and
// height, page 1 crop), Keep Aspect Ratio and the fixed side, Scale Down Only, DPI, rotation and
// mirroring. Its handlers keep the page consistent; none refreshes the live preview.

#include "settings/SettingsPage.h"

class HUDTextField;
class SettingsWindow;

namespace settings {

// The new DPI the window's inch, mm and cm values stand for when the DPI popup is on Change: the
// leading number of encodeNewDPI, made whole; 72 when that is 0, empty or not a number. For every
// reader of the window (crop editor, preview), so none divides by a zero DPI.
int newDPI(const SettingsWindow& window);
int newDPI(const QString& text);

class ImagePage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
    // Keyboard focus goes from the width to the height field (the height is made first).
    void opened() override;

    // Format 10 (PDF) shows the one-PDF box in place of the quality row; values are kept.
    void encodeFormat_Change();
    // Free Rotate (index above 3) shows the angle field.
    void encodeRotate_Change();
    // Change (index above 0) shows the new-DPI field.
    void encodedpi_Change();
    void encoderQuality_valueChanged();
    // The resolution-unit table (ResolutionUnitTable.h).
    void encodeResolution_Change();
    void encodeUnit_Change();
    // Keep Aspect Ratio and the fixed side (SizeGroup.h).
    void encodeScaleProportioneel_Action();
    void encodeWidthFixed_Action();
    void encodeHeightFixed_Action();
    // Edit Cropping: the crop editor on the first selected image.
    void HUDButton1_Action();
    // The six size and crop fields: a decimal comma becomes a point.
    void decimalPoint(HUDTextField& field);
};

} // namespace settings
