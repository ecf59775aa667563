/*
 * Lets the settings window call on its surroundings through one shared set of replaceable
 * functions. Each wrapper tests its hook before calling it, because calling an empty std::function
 * throws std::bad_function_call. The refresh calls and previewFrame() first ask whether their
 * window is shown, so they need two filled hooks to have an effect.
 */
#include "settings/SettingsHooks.h"

#include "widgets/WindowTransitionModule.h"

namespace settings {

Hooks& hooks() {
    static Hooks h;
    return h;
}

void resetHooks() {
    // Assigns into the same object, so references already taken from hooks() stay valid.
    hooks() = Hooks{};
}

bool hasSelection() {
    return hooks().hasSelection && hooks().hasSelection();
}

QString firstSelectedImagePath() {
    return hooks().firstSelectedImagePath ? hooks().firstSelectedImagePath() : QString();
}

bool previewVisible() {
    return hooks().previewVisible && hooks().previewVisible();
}

void openPreview() {
    if (hooks().openPreview) hooks().openPreview();
}

QRect previewFrame() {
    // Both conditions guard the call; if either fails the result is a null rectangle.
    return previewVisible() && hooks().previewFrame ? hooks().previewFrame() : QRect();
}

void refreshPreview() {
    if (previewVisible() && hooks().updatePreview) hooks().updatePreview();
}

void openCropEditor() {
    if (hooks().openCropEditor) hooks().openCropEditor();
}

bool watermarkEditorVisible() {
    return hooks().watermarkEditorVisible && hooks().watermarkEditorVisible();
}

void openWatermarkEditor() {
    if (hooks().openWatermarkEditor) hooks().openWatermarkEditor();
}

void refreshWatermarkEditor() {
    if (watermarkEditorVisible() && hooks().replaceWatermark) hooks().replaceWatermark();
}

void openPresetNameDialog() {
    if (hooks().openPresetNameDialog) hooks().openPresetNameDialog();
}

void flip(const WindowTransitionModule::Snapshot& before, bool back) {
    if (hooks().flip) {
        hooks().flip(before, back);
        // A filled hook replaces the built-in flip entirely.
        return;
    }
    if (back)
        WindowTransitionModule::FlipBackMBS(before);
    else
        WindowTransitionModule::FlipMBS(before);
}

} // namespace settings
