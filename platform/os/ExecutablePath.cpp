/*
 * Reads the /proc/self/exe link, which names the image the kernel is running.
 */
#include "platform/os/ExecutablePath.h"

#include <unistd.h>

namespace os {

std::string ExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    // readlink adds no NUL and truncates without an error. A result that fills the whole 4096-byte
    // buffer may have been cut, so it is treated as unknown.
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

}  // namespace os
