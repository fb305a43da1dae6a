/*
 * Maps the taskbar indicator's progress calls onto launcher-entry updates, keeping the last values
 * in shown so that each call sends the whole state, progress and urgency together.
 */
#include "app/LauncherTaskbarHook.h"

#include <algorithm>
#include <memory>

bool LauncherTaskbarHook::Init() {
    return shell::LauncherAvailable();
}

bool LauncherTaskbarHook::SetProgressState(ProgressState state) {
    // Every state but kProgressNone shows the bar; only the error state marks the entry urgent.
    shown.progressVisible = state != kProgressNone;
    shown.urgent = state == kProgressError;
    shell::SendLauncherUpdate(shown);
    return true;
}

bool LauncherTaskbarHook::SetProgressValue(uint64_t done, uint64_t total) {
    // A zero total gives 0 instead of a division; the fraction is capped at 1, so 25 of 100 gives
    // 0.25 and 150 of 100 gives 1.0.
    shown.progress = total == 0 ? 0.0 : std::min(1.0, static_cast<double>(done) / total);
    shell::SendLauncherUpdate(shown);
    return true;
}

void InstallLauncherTaskbar() {
    TaskbarIndicator::InstallFactory(
        []() -> std::unique_ptr<TaskbarHook> { return std::make_unique<LauncherTaskbarHook>(); });
}
