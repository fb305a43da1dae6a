/*
 * Decides whether an existing output may be replaced, asking the user through the host only when
 * the policy says to ask. Missing files and devices or pipes return before any question is shown.
 */
#include "job/OverwriteRule.h"

#include "job/ConversionHost.h"
#include "streams/OutputFile.h"
#include "streams/PathAttributes.h"

bool MayWriteOutput(const XString& outputName, const OverwritePolicy& policy, ConversionHost& host,
                    uint64_t bytesDone, int32_t progressState, int32_t othersLeft,
                    OverwritePolicy* forTheRest) {
    // An invalid attribute result is taken as no file there, so the output is written.
    if (GetPathAttributes(outputName) == PathAttribute::kInvalid) return true;
    // A device or pipe is written to, not replaced: nothing to ask.
    if (OutputFile::WrittenInPlace(outputName)) return true;
    if (!policy.askBeforeOverwrite) return policy.overwriteAnswer;
    host.ShowProgress(bytesDone + 1, kProgressPaused);
    bool answeredForTheRest = false;
    const bool yes =
        host.AskOverwrite(kOverwriteCaption, XString(kOverwriteQuestion) + u"\n\n" + outputName,
                          forTheRest ? othersLeft : 0, answeredForTheRest);
    host.ShowProgress(bytesDone, progressState);
    // The answer is kept only for a caller that passed forTheRest; the new policy stops asking and
    // repeats this answer.
    if (answeredForTheRest && forTheRest) *forTheRest = OverwritePolicy{false, yes};
    return yes;
}
