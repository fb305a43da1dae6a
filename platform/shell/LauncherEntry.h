// The program's entry in the desktop's launcher (dock, task manager): the
// com.canonical.Unity.LauncherEntry signal for the program's .desktop file,
// with a progress value, whether progress is shown, and the urgent mark.
// Without a session bus nothing is sent. Main thread only.
#pragma once

#include <functional>
#include <string>

namespace shell {

struct LauncherUpdate {
    double progress = 0;  // 0..1
    bool progressVisible = false;
    bool urgent = false;
};

// True when updates have a receiver (a session bus, or the test sink).
bool LauncherAvailable();

// Sends the update unless it equals the last one (progress to a thousandth).
void SendLauncherUpdate(const LauncherUpdate& update);

// The .desktop file the entry belongs to; "packwright.desktop" unless set.
void SetLauncherDesktopId(const std::string& desktopId);

// For tests: receives the updates in place of the bus (and makes the entry
// available without one). An empty function restores the bus.
void SetLauncherSinkForTesting(std::function<void(const LauncherUpdate&)> sink);

}  // namespace shell
