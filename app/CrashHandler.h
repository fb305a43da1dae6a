// The crash handler as the application sets it up at start-up: a fault
// writes one minidump into the dump folder and the program relaunches itself
// in report mode (app/CrashReport.h). The work is done in platform/crash;
// these functions take the program's own strings.
#pragma once

#include "foundation/XString.h"
#include "platform/crash/CrashHandler.h"

using crash::afterDumpAction;
using crash::InstallCrashFilter;
using crash::InstallVectoredHandler;
using crash::RelaunchForReport;
using crash::WriteMiniDump;

// False when the text is longer than a path can be (the setting is kept).
bool SetDumpFolder(const XString& folder);
bool SetDumpAppId(const XString& appId);

// $XDG_STATE_HOME/Packwright/CrashDumps (~/.local/state when unset).
XString DefaultDumpFolder();

// The start-up step: the unhandled-exception filter, the vectored handler,
// the dump name "PKWR64", the default dump folder, and RelaunchForReport
// after a dump.
void InstallCrashHandler();
