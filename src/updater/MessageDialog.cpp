#include "updater/MessageDialog.h"

#include "platform/MessageBox.h"

namespace updater {

namespace {
MessageDialogHook gHook;
}

DialogButton showMessageDialog(const MessageDialogSpec& spec) {
    if (gHook) return gHook(spec);
    // The texts come from the feed: shown as plain text, so markup in them shows as written and
    // loads nothing; a long one scrolls inside the box.
    platform::AlertSpec alert;
    alert.headline = spec.message;
    alert.text = spec.explanation;
    alert.informationIcon = true;
    QList<DialogButton> answers;
    if (!spec.alternateButton.isEmpty()) {
        alert.buttons.append({spec.alternateButton, platform::AlertButton::Action});
        answers.append(DialogButton::Alternate);
    }
    if (!spec.cancelButton.isEmpty()) {
        alert.buttons.append({spec.cancelButton, platform::AlertButton::Reject});
        answers.append(DialogButton::Cancel);
    }
    alert.buttons.append({spec.actionButton, platform::AlertButton::Accept});
    answers.append(DialogButton::Action);
    alert.defaultButton = int(answers.size()) - 1;
    // Escape is the cancel button when there is one, else the default one.
    alert.escapeButton =
        spec.cancelButton.isEmpty() ? alert.defaultButton : int(answers.indexOf(DialogButton::Cancel));
    return answers.value(platform::showAlert(alert), DialogButton::Action);
}

MessageDialogHook setMessageDialogHook(MessageDialogHook hook) {
    return std::exchange(gHook, std::move(hook));
}

} // namespace updater
