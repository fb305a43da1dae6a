// Chooses which memory of the process goes into a dump: the stack of the
// dumping thread always, the writable data of the loaded images with the
// data-segments flag, and small windows around what the stack and the
// registers point to with the indirectly-referenced-memory flag. Bounded in
// count and size; signal-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

class MemoryReader;
class ProcMaps;
struct LoadedModule;

struct MemoryRange {
    uint64_t start = 0;
    uint64_t size = 0;
    uint32_t rva = 0;  // where the bytes lie in the dump, once written

    uint64_t end() const { return start + size; }
};

class MemoryRangeSet {
  public:
    static constexpr size_t kMaxRanges = 4096;
    static constexpr uint64_t kMaxStackBytes = 512 * 1024;
    static constexpr uint64_t kMaxDataBytes = 32u << 20;
    static constexpr uint64_t kIndirectWindow = 256;
    static constexpr size_t kMaxIndirectRanges = 1024;

    void Clear() {
        count_ = 0;
        excludedStart_ = excludedEnd_ = 0;
    }
    // Memory never to include (the writer's own working storage).
    void Exclude(uint64_t start, uint64_t end) {
        excludedStart_ = start;
        excludedEnd_ = end;
    }
    // The stack from a little below `stackPointer` (the red zone) upwards;
    // after a stack overflow the pointer lies just below the stack's mapping.
    // Returns the range chosen, which AddIndirect scans for pointers.
    MemoryRange AddStack(const ProcMaps& maps, uint64_t stackPointer);
    void AddDataSegments(const ProcMaps& maps, const LoadedModule* modules, size_t moduleCount);
    void AddIndirect(const ProcMaps& maps, const MemoryReader& memory, const MemoryRange& stack,
                     const uint64_t* registers, size_t registerCount);
    // Sorts by address and joins overlapping or touching ranges.
    void Normalize();

    size_t Count() const { return count_; }
    MemoryRange& At(size_t index) { return ranges_[index]; }
    const MemoryRange& At(size_t index) const { return ranges_[index]; }
    // The range holding `address`, or null.
    const MemoryRange* Find(uint64_t address) const;

  private:
    bool Add(uint64_t start, uint64_t end);
    void AddPointee(const ProcMaps& maps, const MemoryRange& stack, uint64_t value,
                    size_t& indirectCount);

    MemoryRange ranges_[kMaxRanges];
    size_t count_ = 0;
    uint64_t excludedStart_ = 0;
    uint64_t excludedEnd_ = 0;
};

}  // namespace crash
