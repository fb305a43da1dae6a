// The faulting thread's registers, taken from a signal context, in the
// layout a minidump stores for the processor. Only x86-64 is known; on
// another processor no dump is written.
#pragma once

#include <cstddef>
#include <cstdint>

#include <ucontext.h>

namespace crash {

inline constexpr size_t kContextRecordSize = 1232;

// Fills `record` (kContextRecordSize bytes); false on an unknown processor.
bool FillContextRecord(const ucontext_t& context, uint8_t* record);
uint64_t StackPointerOf(const ucontext_t& context);
uint64_t InstructionPointerOf(const ucontext_t& context);
// The general registers, as values that may point at interesting memory.
size_t GeneralRegistersOf(const ucontext_t& context, uint64_t* out, size_t capacity);
// The minidump's processor architecture code (0 when unknown).
uint16_t MinidumpArchitecture();

}  // namespace crash
