#pragma once
// The three-button alert the feed's notice is shown in: a bold headline, an explanation, the
// default button, an optional cancel button and an alternate button. Modal; behind a hook so
// tests never block. GUI thread only.

#include <QString>

#include <functional>

namespace updater {

struct MessageDialogSpec {
    QString message;         // headline
    QString explanation;     // text under it
    QString actionButton;    // default button (Return)
    QString cancelButton;    // empty: no such button
    QString alternateButton; // empty: no such button
};

enum class DialogButton { Action, Cancel, Alternate };

// Shows the alert and answers with the pressed button; Escape and closing the box press the cancel
// button when there is one, else the default one. A long text scrolls inside the box.
DialogButton showMessageDialog(const MessageDialogSpec& spec);

using MessageDialogHook = std::function<DialogButton(const MessageDialogSpec&)>;
// Replaces the alert (an empty hook restores it). Returns the previous hook.
MessageDialogHook setMessageDialogHook(MessageDialogHook hook);

} // namespace updater
