#pragma once
// Keep Aspect Ratio and the fixed side: which of the width and height groups of the Image page
// the user types. Width group: encodeWidth, Label3 ("Width:"), Label16 (its unit) and
// HUDBackground1; height group: encodeHeight, Label32, Label33 and HUDBackground2. With Keep Aspect
// Ratio on, the fixed side's group is active and the other dimmed, and the two Fixed boxes exclude
// each other; with it off both groups are active and both Fixed boxes unchecked and dimmed.
// The handlers only change check marks, enabled states and opacity. GUI thread only.

class SettingsWindow;

namespace settings {

// The Action handlers of encodeScaleProportioneel, encodeWidthFixed and encodeHeightFixed.
void keepAspectRatioChanged(SettingsWindow& w);
void widthFixedChanged(SettingsWindow& w);
void heightFixedChanged(SettingsWindow& w);

// Sets the enabled state and opacity of both groups and of the Fixed boxes from the check marks,
// for resize mode `mode`: Scale to Fit (3) types both sides; other modes follow Keep Aspect Ratio
// and the fixed side (the width when neither box is checked). Changes no check mark.
void applySizeSides(SettingsWindow& w, int mode);

} // namespace settings
