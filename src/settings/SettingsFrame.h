#pragma once
// The settings window's frame: the outer page panel (output side, adjustment side), both tab bars,
// the output and adjustment page panels, the Preview button and the live-preview OFF/ON switch.

#include "settings/SettingsPage.h"

class Canvas;
class QPainter;

namespace settings {

class SettingsFrame : public SettingsPage {
    Q_OBJECT
public:
    using SettingsPage::SettingsPage;
    void addControls(ControlTable& table) override;

    // Preview: opens the live preview on the first selected image.
    void HUDButton4_Action();
    // The OFF/ON switch, drawn from the preview's togglePreview.
    void Canvas1_Paint(Canvas& canvas, QPainter& painter);
    bool Canvas1_MouseDown(Canvas& canvas, int x, int y);
    void Canvas1_MouseUp(Canvas& canvas, int x, int y);
};

} // namespace settings
