/*
 * Collects the address ranges to copy into a dump in a fixed array, then sorts and merges them.
 * AddStack must come before AddIndirect, which scans the stack range it returned for pointers. Add
 * refuses empty ranges, any range overlapping the excluded span, and anything past kMaxRanges.
 * Normalize runs after all additions; Find and the rva fields serve the writer after that.
 */
#include "platform/crash/MemoryRanges.h"

#include "platform/crash/MemoryReader.h"
#include "platform/crash/ModuleScan.h"
#include "platform/crash/ProcMaps.h"

namespace crash {
namespace {

// Bytes this far below the stack pointer (the red zone) may still hold live data.
constexpr uint64_t kRedZone = 128;
constexpr uint64_t kStackOverflowReach = 64 * 1024;
constexpr uint64_t kMaxSegmentBytes = 8u << 20;
// Values below 64 KiB are not followed as pointers.
constexpr uint64_t kLowestPointer = 0x10000;
// Only the last 16 ranges are checked for duplicates, which keeps the pointer scan cheap;
// Normalize joins any older overlaps.
constexpr size_t kRecentRangesChecked = 16;

uint64_t Min(uint64_t a, uint64_t b) {
    return a < b ? a : b;
}
uint64_t Max(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

}  // namespace

bool MemoryRangeSet::Add(uint64_t start, uint64_t end) {
    if (end <= start || count_ >= kMaxRanges) return false;
    // A range that overlaps the excluded span is dropped whole, not clipped.
    if (start < excludedEnd_ && end > excludedStart_) return false;
    ranges_[count_].start = start;
    ranges_[count_].size = end - start;
    ranges_[count_].rva = 0;
    ++count_;
    return true;
}

MemoryRange MemoryRangeSet::AddStack(const ProcMaps& maps, uint64_t stackPointer) {
    MemoryRange stack;
    const MapEntry* entry = maps.Find(stackPointer);
    // After an overflow the pointer lies below the stack mapping, so the nearest mapping up to 64
    // KiB above it is used.
    if (entry == nullptr) entry = maps.FindAbove(stackPointer, kStackOverflowReach);
    if (entry == nullptr) return stack;  // no stack near it: nothing sensible to save
    stack.start = Max(entry->start, stackPointer > kRedZone ? stackPointer - kRedZone : 0);
    // Example: pointer 0x7ffc1008 less 128 gives 0x7ffc0f88, which rounds down to 0x7ffc0f80,
    // never below the mapping's start.
    stack.start = Max(entry->start, stack.start & ~uint64_t(15));
    // The range ends at the mapping's end or 512 KiB above the pointer, whichever comes first.
    const uint64_t end = Min(entry->end, stackPointer + kMaxStackBytes);
    stack.size = end - stack.start;
    Add(stack.start, end);
    return stack;
}

void MemoryRangeSet::AddDataSegments(const ProcMaps& maps, const LoadedModule* modules,
                                     size_t moduleCount) {
    uint64_t total = 0;
    auto addCapped = [&](const MapEntry& e) {
        // The total grows only by sizes capped at the space left, so the subtraction never wraps;
        // at 32 MiB the size is 0 and Add refuses it.
        const uint64_t size = Min(Min(e.end - e.start, kMaxSegmentBytes), kMaxDataBytes - total);
        if (Add(e.start, e.start + size)) total += size;
    };
    for (size_t m = 0; m < moduleCount; ++m) {
        const LoadedModule& module = modules[m];
        // The module's map entries run from firstEntry to lastEntry inclusive.
        for (size_t i = module.firstEntry; i <= module.lastEntry; ++i) {
            const MapEntry& e = maps.Entry(i);
            if (e.readable && e.writable) addCapped(e);
        }
        // The zero-filled part of the data (.bss) follows as an anonymous mapping.
        const size_t next = module.lastEntry + 1;
        if (next < maps.Count()) {
            const MapEntry& e = maps.Entry(next);
            // Only an anonymous read-write mapping that starts exactly where the module's last
            // entry ends counts as its zero-filled data.
            if (e.pathLength == 0 && e.readable && e.writable &&
                e.start == maps.Entry(module.lastEntry).end)
                addCapped(e);
        }
    }
}

void MemoryRangeSet::AddPointee(const ProcMaps& maps, const MemoryRange& stack, uint64_t value,
                                size_t& indirectCount) {
    // The stack is already in the dump, so pointers into it add nothing.
    if (value < kLowestPointer || (value >= stack.start && value < stack.end())) return;
    const MapEntry* entry = maps.Find(value);
    // Code is in the image files already; only data is worth keeping.
    if (entry == nullptr || !entry->readable || entry->executable) return;
    const size_t firstRecent = count_ > kRecentRangesChecked ? count_ - kRecentRangesChecked : 0;
    for (size_t i = firstRecent; i < count_; ++i)
        if (value >= ranges_[i].start && value < ranges_[i].end()) return;
    const uint64_t half = kIndirectWindow / 2;
    // Example: value 0x50001234 gives 0x500011b4, rounded to 0x500011b0, and an end of 0x500012b4,
    // both clipped to the mapping.
    const uint64_t start = Max(entry->start, (value > half ? value - half : 0) & ~uint64_t(15));
    const uint64_t end = Min(entry->end, value + half);
    if (Add(start, end)) ++indirectCount;
}

void MemoryRangeSet::AddIndirect(const ProcMaps& maps, const MemoryReader& memory,
                                 const MemoryRange& stack, const uint64_t* registers,
                                 size_t registerCount) {
    size_t indirectCount = 0;
    for (size_t i = 0; i < registerCount; ++i)
        AddPointee(maps, stack, registers[i], indirectCount);

    // Static so that 4 KiB of words do not sit on the signal stack; the stack is scanned in blocks
    // of that size.
    static uint64_t words[512];
    for (uint64_t offset = 0; offset < stack.size && indirectCount < kMaxIndirectRanges;
         offset += sizeof words) {
        const size_t bytes = static_cast<size_t>(Min(sizeof words, stack.size - offset));
        // A block that cannot be read is skipped, and scanning goes on with the next one.
        if (!memory.Read(stack.start + offset, words, bytes)) continue;
        for (size_t w = 0; w < bytes / sizeof(uint64_t) && indirectCount < kMaxIndirectRanges; ++w)
            AddPointee(maps, stack, words[w], indirectCount);
    }
}

void MemoryRangeSet::Normalize() {
    // An insertion sort in place, needing no allocation inside the signal handler.
    for (size_t i = 1; i < count_; ++i) {
        const MemoryRange r = ranges_[i];
        size_t j = i;
        while (j > 0 && ranges_[j - 1].start > r.start) {
            ranges_[j] = ranges_[j - 1];
            --j;
        }
        ranges_[j] = r;
    }
    size_t out = 0;
    for (size_t i = 0; i < count_; ++i) {
        // The test uses <=, so touching ranges merge too: [0x1000,0x2000) and [0x2000,0x2100)
        // become [0x1000,0x2100).
        if (out > 0 && ranges_[i].start <= ranges_[out - 1].end()) {
            MemoryRange& last = ranges_[out - 1];
            last.size = Max(last.end(), ranges_[i].end()) - last.start;
        } else {
            ranges_[out++] = ranges_[i];
        }
    }
    count_ = out;
}

const MemoryRange* MemoryRangeSet::Find(uint64_t address) const {
    for (size_t i = 0; i < count_; ++i)
        if (address >= ranges_[i].start && address < ranges_[i].end()) return &ranges_[i];
    return nullptr;
}

}  // namespace crash
