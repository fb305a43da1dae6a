/*
 * Passes the program's strings to the platform crash layer in the system's encoding, and runs the
 * start-up sequence that arms the handler with the program's dump name and default folder.
 */
#include "app/CrashHandler.h"

bool SetDumpFolder(const XString& folder) {
    return crash::SetDumpFolder(folder.ToOsName().c_str());
}

bool SetDumpAppId(const XString& appId) {
    return crash::SetDumpAppId(appId.ToOsName().c_str());
}

XString DefaultDumpFolder() {
    return XString::FromOsName(crash::DefaultDumpFolder());
}

void InstallCrashHandler() {
    InstallCrashFilter();
    InstallVectoredHandler();
    SetDumpAppId(u"PKWR64");
    SetDumpFolder(DefaultDumpFolder());
    afterDumpAction = RelaunchForReport;
}
