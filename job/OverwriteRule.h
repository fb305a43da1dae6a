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

// True when the output may be written: no file of that name exists (links followed), or the
// user answers Yes, or the policy does not ask and answers yes. While the question is on screen
// the progress shows paused; afterwards it shows bytesDone in progressState again.
bool MayWriteOutput(const XString& outputName, const OverwritePolicy& policy, ConversionHost& host,
                    uint64_t bytesDone, int32_t progressState);

inline const char16_t* const kOverwriteCaption = u"File exists";
inline const char16_t* const kOverwriteQuestion =
    u"The output file already exists\n\nOk to Overwrite ?";
