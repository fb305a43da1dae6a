// The test hooks of Win32Testing.h on the real API: reads that touch a
// faulted stretch of a file are delayed and/or fail, and an overlapped read
// so affected runs on a thread of its own and completes through the
// request's event, as a slow device's read would. Transfers without faults
// go straight to the system.
//
// Threading: any thread; a faulted transfer's thread is joined at the
// latest by CloseHandle of its file.
#pragma once

#include "platform/win32/Win32Types.h"

namespace win32::detail {

// True when the read was handled here (result in `result`).
bool ReadWithFaults(HANDLE file, void* buffer, DWORD toRead, DWORD* bytesRead,
                    OVERLAPPED* overlapped, BOOL& result);
// True when `overlapped` belongs to a faulted read (result in `result`).
bool FaultedResult(OVERLAPPED* overlapped, DWORD* transferred, BOOL wait, BOOL& result);
// Ends the faulted transfers of `file` before it is closed.
void EndFaultedTransfers(HANDLE file);
// For an overlapped call that returned `result`: should it be finished now
// (the tests' "completes at once" mode)?
bool CompletesAtOnce(BOOL result);

}  // namespace win32::detail
