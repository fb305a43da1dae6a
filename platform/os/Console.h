// The console a windowed program was started from. A Windows program built
// for the window subsystem has no console of its own: started from cmd or
// PowerShell it attaches to theirs, so that a run with -run -c can print its
// status, progress and exit line there. Elsewhere the terminal is simply the
// standard streams, and these do nothing.
//
// Main thread, once, before anything is written to the standard streams.
#pragma once

namespace os::console {

// Attaches to the parent's console where the program has none, pointing
// standard output and error there unless they already go to a file or pipe.
// True when a console was attached.
bool AttachToParent();

// Whether AttachToParent attached one.
bool Attached();

}  // namespace os::console
