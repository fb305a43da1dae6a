#include "job/OverwriteRule.h"

#include "job/ConversionHost.h"
#include "platform/win32/Win32File.h"

bool MayWriteOutput(const XString& outputName, const OverwritePolicy& policy, ConversionHost& host,
                    uint64_t bytesDone, int32_t progressState) {
    if (win32::GetFileAttributesW(outputName.c_str()) == win32::INVALID_FILE_ATTRIBUTES)
        return true;
    if (!policy.askBeforeOverwrite) return policy.overwriteAnswer;
    host.ShowProgress(bytesDone + 1, kProgressPaused);
    const bool yes = host.AskYesNo(kOverwriteCaption, kOverwriteQuestion);
    host.ShowProgress(bytesDone, progressState);
    return yes;
}
