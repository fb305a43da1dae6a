// The memory map of this process as /proc/self/maps tells it, read and
// parsed without the heap so the crash handler can use it. Large object
// (a few MiB): keep one in static storage. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

struct MapEntry {
    uint64_t start = 0;
    uint64_t end = 0;  // one past the last byte
    uint64_t offset = 0;
    uint64_t inode = 0;
    uint32_t pathOffset = 0;  // into ProcMaps::Text(); not NUL-terminated
    uint32_t pathLength = 0;
    bool readable = false;
    bool writable = false;
    bool executable = false;

    bool Contains(uint64_t address) const { return address >= start && address < end; }
};

class ProcMaps {
  public:
    static constexpr size_t kTextCapacity = 2u << 20;
    static constexpr size_t kMaxEntries = 16384;

    // Reads /proc/self/maps; false when it cannot be read at all. A map
    // larger than the capacity is cut at the last whole line.
    bool Load();
    // Parses `length` bytes of maps text (copied in, cut like Load).
    void Parse(const char* text, size_t length);

    size_t Count() const { return count_; }
    const MapEntry& Entry(size_t index) const { return entries_[index]; }
    const char* Path(const MapEntry& entry) const { return text_ + entry.pathOffset; }
    bool SamePath(const MapEntry& a, const MapEntry& b) const;
    // The entry holding `address`, or null.
    const MapEntry* Find(uint64_t address) const;
    // The first entry starting above `address` within `reach` bytes, or null.
    const MapEntry* FindAbove(uint64_t address, uint64_t reach) const;

    const char* Text() const { return text_; }
    size_t TextLength() const { return textLength_; }

  private:
    void ParseLines();
    size_t FirstEndingAbove(uint64_t address) const;

    char text_[kTextCapacity];
    size_t textLength_ = 0;
    MapEntry entries_[kMaxEntries];
    size_t count_ = 0;
};

}  // namespace crash
