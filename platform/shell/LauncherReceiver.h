// Where the launcher updates go on this platform: the desktop's launcher
// entry, or the taskbar button. LauncherUpdates.cpp filters repeats and
// serves the test sink; each platform's LauncherEntry.cpp delivers.
#pragma once

#include "platform/shell/LauncherEntry.h"

namespace shell::detail {

bool LauncherReceiverPresent();
void DeliverLauncherUpdate(const LauncherUpdate& update);

}  // namespace shell::detail
