// Writes a minidump of this process into an open file, from inside a fault
// signal handler: no heap, no stdio, no locks; its working storage is
// static, so only one dump may be written at a time (the crash handler's
// once-per-process flag sees to that).
//
// What goes in: the system information, the process id, the dumping thread
// with its registers and stack memory, the exception (when there is one),
// the loaded ELF images with their build ids, the memory selected by the
// dump type flags, and the text of /proc/self/{maps,status,cmdline,auxv}.
// Only the dumping thread is recorded: the registers of other threads
// cannot be read from inside the process.
#pragma once

#include <cstdint>

#include <ucontext.h>

namespace crash {

struct FaultDescription {
    const ucontext_t* context = nullptr;  // registers of the dumping thread; required
    bool hasException = false;            // false: no exception stream
    int signalNumber = 0;
    int siCode = 0;
    uint64_t faultAddress = 0;  // si_addr; the instruction address when unknown
};

// The exception stream follows Linux minidumps, whose readers take its code
// for a signal number: code = signal number, flags = si_code, address =
// si_addr. Its two parameters are the mapped exception code of the fault
// table (ExceptionCodes.h) and the instruction address.
bool WriteMinidump(int fd, const FaultDescription& fault, uint32_t dumpType);

}  // namespace crash
