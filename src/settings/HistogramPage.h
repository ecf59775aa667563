#pragma once
// The Histogram page (page 4 of PagePanel2): levels with the histogram of the first selected
// image. Update Histogram builds a new levels effect (GlobalProperties::hg) off the GUI thread;
// the channel popup, the histogram's arrows, the four level fields and "C" keep three things in
// step: the effect's ranges, the fields (the shown channel) and the twelve kept ranges
// (GlobalProperties::setLevels), which the engine and the preview apply.
//
// The popup's row and the histogram's Type always name the same channel; the RGB view works on
// the red ranges and spreads every change to green and blue. A field that loses the focus is
// read as a whole number clamped to 0..255 and to its partner (a From above its To becomes the
// To: a one-level step); text without a number gives the field its range's value back. Every
// change the preview follows goes through settings::refreshPreview(). GUI thread only.

#include "settings/SettingsPage.h"

namespace settings {

class HistogramJob;
struct HistogramResult;

class HistogramPage : public SettingsPage {
    Q_OBJECT
public:
    explicit HistogramPage(SettingsWindow& window);
    void addControls(ControlTable& table) override;

    // The builder of Update Histogram (tests wait on it).
    HistogramJob& job() const { return *job_; }

    void histo_InputRangeChanged(int minimum, int maximum);
    void histo_OutputRangeChanged(int minimum, int maximum);
    void histo_UpdatePreview();
    void HUDButton15_Action();
    void HUDPopupMenu1_Change();
    void tbOutPutFrom_LostFocus();
    void tbOutputTo_LostFocus();
    void tbInputFrom_LostFocus();
    void tbInputTo_LostFocus();
    void HUDButton16_Action();

private:
    // The built histogram arrives (or the reason it could not be made).
    void histogramBuilt(const HistogramResult& result);
    // A level field lost the focus: input or output pair, From or To end.
    void fieldLeft(bool input, bool from);

    HistogramJob* job_;
};

} // namespace settings
