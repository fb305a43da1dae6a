// StopSignals: SIGINT (Ctrl+C), SIGTERM and SIGHUP turned into a request to stop that the
// program handles in its own time, as if the user had pressed Abort and closed the window.
//
// The handler does nothing but write one byte to a pipe (async-signal-safe); the event loop
// watches the pipe's read end. A second signal while the first is still pending or being
// handled, and every later one, ends the process at once with the default action.
//
// On Windows, Ctrl+C, Ctrl+Break and closing the console come through SetConsoleCtrlHandler
// instead; there is no pipe, and Take is polled.
//
// Threading: Install and Take are called from the main thread; the handler runs on whichever
// thread the system picks.
#pragma once

namespace os::stopsignals {

// Installs the handlers once; the descriptor that becomes readable when a signal came, or -1
// when the pipe cannot be made (always on Windows).
int Install();

// Empties the pipe; the number of the first signal that came, or 0.
int Take();

}  // namespace os::stopsignals
