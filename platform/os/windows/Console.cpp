#include "platform/os/Console.h"

#include <windows.h>

#include <cstdio>

namespace os::console {
namespace {

bool attached = false;

// A handle that goes to a file or pipe was set by whoever started us: keep it.
bool Redirected(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

}  // namespace

bool AttachToParent() {
    if (attached || GetConsoleWindow() != nullptr) return attached;
    const bool outRedirected = Redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = Redirected(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    attached = true;
    FILE* stream = nullptr;
    if (!outRedirected) (void)freopen_s(&stream, "CONOUT$", "w", stdout);
    if (!errRedirected) (void)freopen_s(&stream, "CONOUT$", "w", stderr);
    return true;
}

bool Attached() {
    return attached;
}

}  // namespace os::console
