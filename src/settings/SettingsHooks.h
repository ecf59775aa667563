#pragma once
// What the settings window asks of the windows around it: the image browser's selection, the live
// preview, the two editors, the preset-name dialog and the window flip. Each hook is filled by the
// subsystem that owns the thing (the browser, the preview, the editors, batch control); until then
// its safe default answers "nothing selected", "not shown" and does nothing. Messages go through
// platform::MsgBox (platform/MessageBox.h), whose own hook tests replace.
//
// GUI thread only. Assign a hook at start-up or in a test; resetHooks() restores every default.

#include <QRect>
#include <QString>

#include <functional>

namespace WindowTransitionModule {
class Snapshot;
}

namespace settings {

struct Hooks {
    // The image browser: whether any image is selected, and the path of the first selected one.
    std::function<bool()> hasSelection;
    std::function<QString()> firstSelectedImagePath;

    // The live preview: shown on screen; open it on the first selected image (make it visible,
    // load the image with the size and crop settings, bring it to the front); redraw it with the
    // current adjustments.
    std::function<bool()> previewVisible;
    std::function<void()> openPreview;
    std::function<void()> updatePreview;
    // Its frame on the screen while it is shown, for the windows that keep off it; null otherwise.
    std::function<QRect()> previewFrame;

    // The crop editor, opened on the first selected image.
    std::function<void()> openCropEditor;

    // The watermark-position editor: shown; open it; place the watermark again from the settings.
    std::function<bool()> watermarkEditorVisible;
    std::function<void()> openWatermarkEditor;
    std::function<void()> replaceWatermark;

    // The preset-name dialog of the Save tab; returns when the dialog has closed.
    std::function<void()> openPresetNameDialog;

    // Turns the window from the look in `before` to its present look; back: the return flip.
    // Defaults to WindowTransitionModule::FlipMBS / FlipBackMBS.
    std::function<void(const WindowTransitionModule::Snapshot& before, bool back)> flip;
};

Hooks& hooks();
void resetHooks();

// The calls the window makes; an empty hook counts as its default.
bool hasSelection();
QString firstSelectedImagePath();
bool previewVisible();
void openPreview();
QRect previewFrame();
// Redraws the live preview when it is shown; nothing otherwise. Every control that the preview
// follows calls this from its handler.
void refreshPreview();
void openCropEditor();
bool watermarkEditorVisible();
void openWatermarkEditor();
// Places the watermark again when the watermark-position editor is shown; nothing otherwise.
void refreshWatermarkEditor();
void openPresetNameDialog();
void flip(const WindowTransitionModule::Snapshot& before, bool back);

} // namespace settings
