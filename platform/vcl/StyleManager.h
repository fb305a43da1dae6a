// The style manager: the program's visual styles by name. "Windows11 Modern
// Dark" and "Windows11 Modern Light" are the toolkit's Fusion style with a
// dark and a light palette; "Windows" is the desktop's own look, as it was
// when the application started. Main thread only.
#pragma once

#include <vector>

#include "foundation/XString.h"

namespace vcl {

class TStyleManager {
  public:
    static const char16_t* const kModernDark;
    static const char16_t* const kModernLight;
    static const char16_t* const kNative;

    static std::vector<XString> StyleNames();
    // The name of the style in use ("Windows" until another is chosen).
    static XString ActiveStyleName();
    // Switches to the named style. An unknown name leaves the style as it is
    // and shows an error box; the result tells whether the switch happened.
    static bool SetStyle(const XString& name);
    // How many switches have happened in this process (for tests).
    static int SwitchCount();

    // Called once when the application starts: keeps the desktop's look.
    static void RememberNativeLook();
};

}  // namespace vcl
