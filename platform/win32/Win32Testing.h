// Test controls of the Win32 file layer. Only tests call these; the program never does.
//
// Read faults make reads of chosen stretches of a file fail with a chosen error (for example
// STG_E_CSS_SCRAMBLED_SECTOR or ERROR_CRC) and/or take a chosen time, so that error skipping
// and pending transfers can be tested on ordinary files. A fault belongs to the file (its
// device and inode, or volume and file index), whatever name or handle later reaches it.
//
// Threading: safe to call from any thread; faults apply to reads that start afterwards.
#pragma once

#include "platform/win32/Win32Types.h"

namespace win32::testhooks {

struct ReadFault {
    ULONGLONG offset = 0;
    ULONGLONG length = 0;         // a read that touches [offset, offset + length) is affected
    DWORD error = 0;              // 0: the read succeeds, after the delay
    DWORD delayMilliseconds = 0;  // time the read takes before it ends
};

// False (with the last error set) when fileName cannot be examined.
bool AddReadFault(const char16_t* fileName, const ReadFault& fault);
void ClearReadFaults();

// When set, ReadFile and WriteFile on overlapped handles finish the transfer before they
// return (TRUE, event set), as Windows does for data in its cache.
void SetOverlappedCompletesAtOnce(bool atOnce);

}  // namespace win32::testhooks
