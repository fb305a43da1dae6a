/*
 * Writes each message plus a newline to standard error. The whole line is built first, so it goes
 * out in one write call whenever the system accepts it whole, and short writes are continued.
 */
#include "platform/os/DebugOutput.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace os {

void DebugOutput(std::string_view text) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text);
    line.push_back('\n');
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nobody listens: the trace is simply not seen
        p += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace os
