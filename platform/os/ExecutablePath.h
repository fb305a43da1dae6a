// Where the running program's executable lies.
#pragma once

#include <string>

namespace os {

// The executable's full path as the operating system names it (bytes, not
// necessarily UTF-8); empty when it cannot be found out.
std::string ExecutablePath();

}  // namespace os
