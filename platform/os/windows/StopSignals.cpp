#include "platform/os/StopSignals.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace os::stopsignals {
namespace {

std::atomic<int> firstSignal{0};

// Runs on a thread the system starts for the event. Ctrl+C and Ctrl+Break count as SIGINT;
// closing the console, logging off and shutting down as SIGTERM.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int number = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
    int none = 0;
    // The user insists: the system's default handler ends the process.
    return firstSignal.compare_exchange_strong(none, number) ? TRUE : FALSE;
}

}  // namespace

// There is no descriptor to watch here: -1, and the program polls Take.
int Install() {
    static const bool installed = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;
    (void)installed;
    return -1;
}

int Take() {
    return firstSignal.load();
}

}  // namespace os::stopsignals
