// Whether the window system the toolkit would use can be reached, asked before the toolkit
// starts: the toolkit treats a display it cannot open as a fatal error and ends the process.
// An X display is tried as the toolkit would connect to it (address and authorisation); a
// Wayland display by connecting to its socket.
#pragma once

#include <string>

namespace vcl {

struct DisplayProbe {
    bool named = false;    // DISPLAY or WAYLAND_DISPLAY is set
    bool x11 = false;      // the X display accepts a connection
    bool wayland = false;  // the Wayland socket accepts a connection
    std::string name;      // the display's name as set ("WAYLAND_DISPLAY" first)
    std::string reason;    // why neither can be used, when neither can

    bool Usable() const { return x11 || wayland; }
};

// An X display that answered stays connected until ReleaseDisplayProbe: an X server whose last
// client leaves resets itself, and the toolkit connecting during that reset would fail.
DisplayProbe ProbeDisplay();
// Ends the probe's connection; call once the toolkit has connected.
void ReleaseDisplayProbe();

}  // namespace vcl
