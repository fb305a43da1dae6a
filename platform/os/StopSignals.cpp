/*
 * Turns the first SIGINT, SIGTERM or SIGHUP into one byte on a non-blocking pipe whose read end
 * the caller watches, and records its number for Take. A later signal ends the process with the
 * default action. Install sets things up once, and Take drains the pipe.
 */
#include "platform/os/StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace os::stopsignals {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

int pipeEnds[2] = {-1, -1};
volatile std::sig_atomic_t firstSignal = 0;

void OnSignal(int number) {
    if (firstSignal != 0) {
        // The user insists: end now. The signal stays blocked until this handler returns.
        std::signal(number, SIG_DFL);
        raise(number);
        return;
    }
    firstSignal = number;
    // Saving and restoring errno keeps the write from disturbing errno for the code this signal
    // interrupted.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    ssize_t ignored = write(pipeEnds[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

}  // namespace

int Install() {
    static const int readEnd = [] {
        if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        // All three signals are blocked while the handler runs, so a second one waits until the
        // first handler returns and then finds firstSignal already set.
        sigemptyset(&action.sa_mask);
        for (int number : kSignals)
            sigaddset(&action.sa_mask, number);
        action.sa_flags = SA_RESTART;
        for (int number : kSignals)
            sigaction(number, &action, nullptr);
        return pipeEnds[0];
    }();
    return readEnd;
}

int Take() {
    char bytes[16];
    while (pipeEnds[0] >= 0 && read(pipeEnds[0], bytes, sizeof bytes) > 0) {
    }
    return firstSignal;
}

}  // namespace os::stopsignals
