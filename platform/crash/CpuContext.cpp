/*
 * Fills a minidump's x86-64 register record from a signal context's saved registers, writing
 * little-endian values into a zeroed record. The dump writer also gets the stack pointer, the
 * instruction pointer and the general registers from here. On any other processor, every function
 * returns false or zero.
 */
#include "platform/crash/CpuContext.h"

#include "platform/crash/MinidumpFormat.h"
#include "platform/crash/SignalSafe.h"

namespace crash {

#if defined(__x86_64__)

namespace {

// Flag bits for the record's flags word; together they say which register groups the record holds.
constexpr uint32_t kContextAmd64 = 0x00100000;
constexpr uint32_t kControl = 0x1, kInteger = 0x2, kSegments = 0x4, kFloatingPoint = 0x8;
constexpr size_t kFxsaveSize = 512;
constexpr size_t kFxsaveMxcsrOffset = 24;

// Offsets of the integer registers in the record, in the record's order.
struct RegisterSlot {
    size_t offset;
    int greg;
};
// One table serves both the record and GeneralRegistersOf, so the registers are returned in the
// record's order.
constexpr RegisterSlot kIntegerSlots[] = {
    {0x78, REG_RAX}, {0x80, REG_RCX}, {0x88, REG_RDX}, {0x90, REG_RBX}, {0x98, REG_RSP},
    {0xA0, REG_RBP}, {0xA8, REG_RSI}, {0xB0, REG_RDI}, {0xB8, REG_R8},  {0xC0, REG_R9},
    {0xC8, REG_R10}, {0xD0, REG_R11}, {0xD8, REG_R12}, {0xE0, REG_R13}, {0xE8, REG_R14},
    {0xF0, REG_R15}, {0xF8, REG_RIP},
};

}  // namespace

bool FillContextRecord(const ucontext_t& context, uint8_t* record) {
    mdmp::LeWriter w(record, kContextRecordSize);
    // Zeroing first leaves every part the context cannot fill at zero, such as the floating-point
    // area when fpregs is null.
    w.Zeros(kContextRecordSize);
    const greg_t* gregs = context.uc_mcontext.gregs;
    // The four 16-bit segment selectors arrive packed into one saved register; each shift below
    // picks one out.
    const auto segments = static_cast<uint64_t>(gregs[REG_CSGSFS]);
    w.U32At(0x30, kContextAmd64 | kControl | kInteger | kSegments | kFloatingPoint);
    w.U16At(0x38, static_cast<uint16_t>(segments));        // cs
    w.U16At(0x40, static_cast<uint16_t>(segments >> 16));  // gs
    w.U16At(0x3E, static_cast<uint16_t>(segments >> 32));  // fs
    w.U16At(0x42, static_cast<uint16_t>(segments >> 48));  // ss, where the kernel saves it
    w.U32At(0x44, static_cast<uint32_t>(gregs[REG_EFL]));
    for (const RegisterSlot& slot : kIntegerSlots)
        w.U64At(slot.offset, static_cast<uint64_t>(gregs[slot.greg]));
    // Without a floating-point area in the context, that part of the record and its MXCSR field
    // stay zero.
    if (context.uc_mcontext.fpregs != nullptr) {
        // The kernel's floating-point save area has the FXSAVE layout the record uses.
        SafeCopy(record + 0x100, context.uc_mcontext.fpregs, kFxsaveSize);
        // MXCSR is read back from the copied FXSAVE image at its offset and written again into the
        // record's own MXCSR field.
        uint32_t mxcsr;
        SafeCopy(&mxcsr, record + 0x100 + kFxsaveMxcsrOffset, sizeof mxcsr);
        w.U32At(0x34, mxcsr);
    }
    return w.ok();
}

uint64_t StackPointerOf(const ucontext_t& context) {
    return static_cast<uint64_t>(context.uc_mcontext.gregs[REG_RSP]);
}

uint64_t InstructionPointerOf(const ucontext_t& context) {
    return static_cast<uint64_t>(context.uc_mcontext.gregs[REG_RIP]);
}

size_t GeneralRegistersOf(const ucontext_t& context, uint64_t* out, size_t capacity) {
    size_t n = 0;
    for (const RegisterSlot& slot : kIntegerSlots)
        if (n < capacity) out[n++] = static_cast<uint64_t>(context.uc_mcontext.gregs[slot.greg]);
    return n;
}

uint16_t MinidumpArchitecture() {
    return mdmp::kArchitectureAmd64;
}

#else

// On an unknown processor there is no record and no registers, and the architecture code 0 marks
// it as unknown.
bool FillContextRecord(const ucontext_t&, uint8_t*) {
    return false;
}
uint64_t StackPointerOf(const ucontext_t&) {
    return 0;
}
uint64_t InstructionPointerOf(const ucontext_t&) {
    return 0;
}
size_t GeneralRegistersOf(const ucontext_t&, uint64_t*, size_t) {
    return 0;
}
uint16_t MinidumpArchitecture() {
    return 0;
}

#endif

}  // namespace crash
