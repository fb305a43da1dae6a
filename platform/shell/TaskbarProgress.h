// The progress indicator on the program's taskbar (launcher) button. On this
// desktop it is the com.canonical.Unity.LauncherEntry signal for the program's
// .desktop file, which docks and task managers show: progress value,
// progress visible, and urgent for the error state. Without a session bus
// the indicator is unavailable and every call does nothing.
//
// State indexes: 0 no progress, 1 normal, 2 indeterminate, 3 paused, 4 error.
// Process-wide state; main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace shell {

// Sets the state unless it is already set; indexes above 4 are ignored.
void SetTaskbarState(int32_t state);
// Shows done of total, only in the normal state (others keep the last value).
void SetTaskbarValue(uint64_t done, uint64_t total);
// Switching off first clears the indicator.
void EnableTaskbarProgress(bool enabled);
int32_t TaskbarState();
bool TaskbarEnabled();

// The .desktop file the indicator belongs to ("packwright.desktop").
void SetTaskbarDesktopId(const std::string& desktopId);

// What the indicator sends, for tests: replaces the session bus as the
// receiver of the updates (progress 0..1, visible, urgent). Also makes the
// indicator available without a bus. An empty function restores the bus.
struct LauncherUpdate {
    double progress = 0;
    bool progressVisible = false;
    bool urgent = false;
};
void SetLauncherSinkForTesting(std::function<void(const LauncherUpdate&)> sink);
// Forgets the state (for tests).
void ResetTaskbarForTesting();

}  // namespace shell
