#include "job/OverwriteRule.h"

#include "job/ConversionHost.h"
#include "streams/PathAttributes.h"

bool MayWriteOutput(const XString& outputName, const OverwritePolicy& policy, ConversionHost& host,
                    uint64_t bytesDone, int32_t progressState) {
    if (GetPathAttributes(outputName) == PathAttribute::kInvalid) return true;
    if (!policy.askBeforeOverwrite) return policy.overwriteAnswer;
    host.ShowProgress(bytesDone + 1, kProgressPaused);
    const bool yes = host.AskYesNo(kOverwriteCaption, kOverwriteQuestion);
    host.ShowProgress(bytesDone, progressState);
    return yes;
}
