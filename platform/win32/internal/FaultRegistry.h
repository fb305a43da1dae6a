// The tests' read faults (Win32Testing.h), kept for both file layers: each
// layer names a file by what the system identifies it with, and asks here
// which faults a read touches.
//
// Threading: any thread.
#pragma once

#include "platform/win32/Win32Testing.h"

namespace win32::detail {

// A file whatever name or handle reaches it: device and inode, or volume
// serial number and file index.
struct FileKey {
    ULONGLONG volume = 0;
    ULONGLONG index = 0;
    bool operator==(const FileKey&) const = default;
};

void RegisterReadFault(const FileKey& file, const testhooks::ReadFault& fault);

// What the faults touching [offset, offset + count) of a file do to a read:
// the longest delay and the first error.
struct FaultHit {
    DWORD error = ERROR_SUCCESS;
    DWORD delayMilliseconds = 0;
};
// Cheap while no fault is registered, so reads can ask before they name their file.
bool AnyReadFaults();
bool FindReadFault(const FileKey& file, ULONGLONG offset, DWORD count, FaultHit& hit);

bool OverlappedCompletesAtOnce();

}  // namespace win32::detail
