#include "settings/AdjustPage.h"

#include "settings/ControlKinds.h"
#include "settings/SettingsHooks.h"
#include "widgets/HUDSlider.h"

namespace settings {

namespace {
Place adjust(int left, int top, int width, int height) {
    return onPage("PagePanel2", 0, left, top, width, height);
}
} // namespace

void AdjustPage::addControls(ControlTable& t) {
    // 0 to 200 with the neutral 100 in the middle.
    slider(t, "encodeSaturation", adjust(190, 151, 140, 18), 200, 100, true).bind([this](HUDSlider& s) {
        connect(&s, &HUDSlider::valueChanged, this, &AdjustPage::encodeSaturation_valueChanged);
    });
    slider(t, "encoderContrast", adjust(190, 123, 140, 18), 200, 100, true).bind([this](HUDSlider& s) {
        connect(&s, &HUDSlider::valueChanged, this, &AdjustPage::encoderContrast_valueChanged);
    });
}

void AdjustPage::encodeSaturation_valueChanged() {
    refreshPreview();
}

void AdjustPage::encoderContrast_valueChanged() {
    refreshPreview();
}

} // namespace settings
