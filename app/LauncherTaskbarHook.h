// The taskbar indicator's platform side on this desktop: the launcher entry
// of the program's .desktop file. Progress shows in the normal, paused and
// indeterminate states, the error state marks the entry urgent, state 0
// hides the progress. Unavailable (Init false) without a session bus.
#pragma once

#include "job/TaskbarIndicator.h"
#include "platform/shell/LauncherEntry.h"

class LauncherTaskbarHook : public TaskbarHook {
  public:
    bool Init() override;
    bool SetProgressState(ProgressState state) override;
    bool SetProgressValue(uint64_t done, uint64_t total) override;

  private:
    shell::LauncherUpdate shown;
};

// Makes the process-wide indicator use the launcher entry.
void InstallLauncherTaskbar();
