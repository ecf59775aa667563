#pragma once
// The framework's message box (an alert with the text and an OK button), behind a hook so tests
// never block on a modal window. Callable from any thread: off the GUI thread the call waits
// until the GUI thread has shown and closed the box, so never call it from a thread that the GUI
// thread is waiting for. Without a QApplication (widgets) the text goes to the warning log.

#include <QString>

#include <functional>

namespace platform {

using MessageBoxHook = std::function<void(const QString& text)>;

void MsgBox(const QString& text);

// Replaces the box; an empty hook restores the real one. Returns the previous hook.
// Set it before other threads may show messages.
MessageBoxHook setMessageBoxHook(MessageBoxHook hook);

} // namespace platform
