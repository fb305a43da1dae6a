// The exception codes a crash dump records, and how the fault signals of
// this system map onto them. Codes in the fault table take the vectored
// path ("VEH"); everything else that ends the process takes the unhandled
// path ("UNH").
#pragma once

#include <cstdint>

namespace crash {

inline constexpr uint32_t kAccessViolation = 0xC0000005;
inline constexpr uint32_t kInPageError = 0xC0000006;
inline constexpr uint32_t kIllegalInstruction = 0xC000001D;
inline constexpr uint32_t kArrayBoundsExceeded = 0xC000008C;
inline constexpr uint32_t kFloatDivideByZero = 0xC000008E;
inline constexpr uint32_t kFloatInexactResult = 0xC000008F;
inline constexpr uint32_t kFloatInvalidOperation = 0xC0000090;
inline constexpr uint32_t kFloatOverflow = 0xC0000091;
inline constexpr uint32_t kFloatUnderflow = 0xC0000093;
inline constexpr uint32_t kIntDivideByZero = 0xC0000094;
inline constexpr uint32_t kIntOverflow = 0xC0000095;
inline constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
inline constexpr uint32_t kStackOverflow = 0xC00000FD;
inline constexpr uint32_t kDatatypeMisalignment = 0x80000002;
// abort() and an exception that escaped to std::terminate.
inline constexpr uint32_t kFatalAppExit = 0x40000015;

// True for the codes of the fault table.
bool IsVectoredCode(uint32_t code);

// The code for a signal with its si_code. `nearStackLimit` tells that a
// SIGSEGV hit unmapped or inaccessible memory close to the stack pointer,
// which is how a stack overflow shows. Signals sent by a process (si_code
// <= 0) get the code of their kind but are not faults of the table.
uint32_t ExceptionCodeForSignal(int signalNumber, int siCode, bool nearStackLimit);

// Whether the signal is a processor fault of the table (vectored path).
bool IsTableFault(int signalNumber, int siCode);

}  // namespace crash
