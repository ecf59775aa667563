#pragma once
// The framework's message box (an alert with the text and an OK button), behind a hook so tests
// never block on a modal window. Callable from any thread: off the GUI thread the call waits
// until the GUI thread has shown and closed the box, so never call it from a thread that the GUI
// thread is waiting for. Without a QApplication (widgets) the text goes to the warning log.
//
// Every box fits its screen: a text too long for it scrolls inside the box, and the buttons stay
// on the screen. Its headline and text are shown bounded (boundedAlertText), so no text holds the
// window up while the box is laid out.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace platform {

using MessageBoxHook = std::function<void(const QString& text)>;

void MsgBox(const QString& text);

// Replaces the box; an empty hook restores the real one. Returns the previous hook.
// Set it before other threads may show messages.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

// The alert behind MsgBox and the program's other alerts: an optional bold headline over the
// text (both plain text, shown as written) and buttons, laid out in the platform's order by role.
struct AlertButton {
    enum Role { Accept, Reject, Action };
    QString text;
    Role role = Accept;
};
struct AlertSpec {
    QString title;    // the window title; empty: the application's display name
    QString headline; // empty: none
    QString text;
    bool informationIcon = false;
    QList<AlertButton> buttons; // empty: one "OK"
    int defaultButton = 0;      // pressed by Return
    int escapeButton = 0;       // pressed by Escape and by closing the box
};
// Shows the alert modally over parent (or the active window) and waits; the index of the pressed
// button. GUI thread only.
int showAlert(const AlertSpec& spec, QWidget* parent = nullptr);

// Laying a text out costs far more than its length: a notice of 4,000,000 characters without a
// blank held the window 53 s, and a thousand letters under stacked accents take a tenth of a
// second. An alert shows at most this many characters of its headline and of its text and this
// many lines, and a run without a blank gets a break opportunity after this many characters.
inline constexpr qsizetype kAlertTextLimit = 600;
inline constexpr qsizetype kAlertHeadlineLimit = 120;
inline constexpr qsizetype kAlertLineLimit = 100;
inline constexpr int kAlertWordLength = 64;
// text as an alert shows it: cut after `characters` characters (surrogate pairs count as one) or
// kAlertLineLimit lines, whichever comes first (never inside a character), the cut marked by an
// ellipsis on a line of its own; a zero-width space after every kAlertWordLength characters
// without a blank. A text within the limits without such runs comes back unchanged. Any thread.
QString boundedAlertText(const QString& text, qsizetype characters = kAlertTextLimit);

} // namespace platform
