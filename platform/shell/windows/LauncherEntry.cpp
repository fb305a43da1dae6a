// The program's taskbar button: progress and its error state through
// ITaskbarList3 on the program's main window.
#include "platform/shell/LauncherEntry.h"
#include "platform/shell/LauncherReceiver.h"

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

#include <cmath>

namespace shell {

namespace {

// The first visible top-level window of this process that has no owner.
HWND MainWindow() {
    struct Search {
        DWORD process;
        HWND found;
    } search{GetCurrentProcessId(), nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto* s = reinterpret_cast<Search*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->process || !IsWindowVisible(window) ||
                GetWindow(window, GW_OWNER) != nullptr)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The shell's taskbar object, made once on the main thread; null without a taskbar.
ITaskbarList3* Taskbar() {
    static ITaskbarList3* taskbar = [] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        ITaskbarList3* list = nullptr;
        if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskbarList3, reinterpret_cast<void**>(&list))))
            return static_cast<ITaskbarList3*>(nullptr);
        if (FAILED(list->HrInit())) {
            list->Release();
            return static_cast<ITaskbarList3*>(nullptr);
        }
        return list;
    }();
    return taskbar;
}

}  // namespace

// The taskbar finds the program by its window, not by a launcher file.
void SetLauncherDesktopId(const std::string&) {}

namespace detail {

bool LauncherReceiverPresent() {
    return Taskbar() != nullptr;
}

void DeliverLauncherUpdate(const LauncherUpdate& update) {
    ITaskbarList3* taskbar = Taskbar();
    HWND window = MainWindow();
    if (taskbar == nullptr || window == nullptr) return;
    if (!update.progressVisible && !update.urgent) {
        taskbar->SetProgressState(window, TBPF_NOPROGRESS);
        return;
    }
    taskbar->SetProgressState(window, update.urgent ? TBPF_ERROR : TBPF_NORMAL);
    const double clamped = update.progress < 0 ? 0 : (update.progress > 1 ? 1 : update.progress);
    taskbar->SetProgressValue(window, static_cast<ULONGLONG>(std::lround(clamped * 1000)), 1000);
}

}  // namespace detail
}  // namespace shell
