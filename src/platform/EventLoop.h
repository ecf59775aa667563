#pragma once
// The framework's cooperative yields, made safe for real threads.

namespace platform {

// On the GUI thread: runs the event loop for ms milliseconds, user input excluded, so no handler
// is re-entered by a click or key press; ms < 0 processes what is pending once and returns.
// On any other thread, or without a QCoreApplication: does nothing.
void DoEvents(int ms = -1);

// The framework's hand-over to another cooperative thread; real threads need none.
inline void YieldToNextThread() {}

} // namespace platform
