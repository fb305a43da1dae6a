#include "platform/os/Arguments.h"

namespace os {

// main()'s bytes are the arguments.
std::optional<std::vector<std::u16string>> WideArguments() {
    return std::nullopt;
}

}  // namespace os
