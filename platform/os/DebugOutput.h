// The debugger output: where the diagnostic trace goes. Here one line on
// standard error per message, written with a single call so that lines of
// concurrent writers do not interleave. Thread-safe.
#pragma once

#include <string_view>

namespace os {

void DebugOutput(std::string_view text);

}  // namespace os
