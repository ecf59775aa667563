#pragma once
// The program from its entry to the event loop and back: file types, the application object
// with its menu handlers, the Open event (version gate), the main window, the event loop.

namespace StartUp {

// Returns the process's exit code.
int _Main(int argc, char** argv);

// Binds the four menu items served by the application object to its handlers.
void _ApplicationAddMenuHandlers();

} // namespace StartUp
