#include "platform/os/Console.h"

namespace os::console {

// A terminal program already writes to its terminal.
bool AttachToParent() {
    return false;
}

bool Attached() {
    return false;
}

}  // namespace os::console
