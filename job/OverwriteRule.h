// Whether a conversion may write over an output file that already exists.
#pragma once

#include "foundation/XString.h"

#include <cstdint>

class ConversionHost;

// The window's two flags; the command-line switches "npy" (no prompt, yes) and "npn" (no
// prompt, no) clear askBeforeOverwrite and set overwriteAnswer to true or false.
struct OverwritePolicy {
    bool askBeforeOverwrite = true;
    bool overwriteAnswer = true;
};

// True when the output may be written: no file of that name exists (links followed), it is a
// device or pipe (written in place, nothing is replaced), or the user answers Yes, or the policy
// does not ask and answers yes. The question names the output after its text. While it is on
// screen the progress shows paused; afterwards it shows bytesDone in progressState again. With
// othersLeft outputs still to come the user may answer for them too: then *forTheRest (when
// given) becomes the policy that answers without asking.
bool MayWriteOutput(const XString& outputName, const OverwritePolicy& policy, ConversionHost& host,
                    uint64_t bytesDone, int32_t progressState, int32_t othersLeft = 0,
                    OverwritePolicy* forTheRest = nullptr);

inline const char16_t* const kOverwriteCaption = u"File exists";
inline const char16_t* const kOverwriteQuestion =
    u"The output file already exists\n\nOk to Overwrite ?";
