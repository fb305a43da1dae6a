#include "platform/os/DebugOutput.h"

#include <windows.h>

#include <string>

namespace os {

// The debugger's output window (DebugView, a debugger's log): one call per
// line, so lines of concurrent writers do not interleave.
void DebugOutput(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 2);
    line.append(text);
    line.append("\r\n");
    OutputDebugStringA(line.c_str());
}

}  // namespace os
