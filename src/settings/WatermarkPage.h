#pragma once
// The Watermark page (page 2 of PagePanel2): an image watermark (a PNG file, turned in quarter
// steps), a text watermark (a text or the picture's Exif date, in a font, size and colour), and
// what both share (opacity, placement, a custom position in percent, Set Pos).
//
// The two kind boxes enable and dim the controls of their kind and of the shared group: a control
// that does not apply is disabled, drawn at 70 %, or both, control by control. The text field is
// typed into only while the text watermark is on and the date is not chosen; choosing the date
// keeps the text. The font list is filled when the window opens, without running the event loop.
// The file and colour choosers go through settings/PageDialogs.h. GUI thread only.

#include "settings/SettingsPage.h"

namespace settings {

class WatermarkPage : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;
    // Fills the font list: "System", then every installed font family in the platform's order.
    void opened() override;

    void encodeImageWatermark_Action();
    void encodeTextWatermark_Action();
    void encodeaddWatermarkDate_Action();
    void ButtonWM_Action();
    bool WatermarkTextFontColor_MouseDown();
    void WatermarkTextFontColor_MouseUp();
    void WatermarkTextFont_Change();
    void WatermarkTextFontSize_Change();
    void VideoWatermarkPos_Change();
    void encoderWatermarktransparency_valueChanged();
    void VideoWatermarkRotate_Change();
    void ButtonSetWaterMarkPos_Action();

private:
    // The shared group follows "either kind is on".
    void sharedWatermarkControls();
    // The text field takes typing while the text watermark is on without the date.
    void textFieldEnabled();
    // The live preview, then the watermark-position editor.
    void watermarkRefresh();
};

} // namespace settings
