// Whether windows can be made here. Under wine without a display every window
// fails to be created; the program then runs in terminal mode as it does on
// Linux without one.
#include <windows.h>

#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

namespace vcl::win {

HINSTANCE Instance() {
    return GetModuleHandleW(nullptr);
}

bool Headless() {
    static const bool headless = [] {
        // A hidden top-level window of a system class: the desktop is there when it can be made.
        HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                     Instance(), nullptr);
        if (!probe) return true;
        DestroyWindow(probe);
        return false;
    }();
    return headless;
}

}  // namespace vcl::win
