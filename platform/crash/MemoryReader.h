// Reads this process's own memory through /proc/self/mem, so an address
// that is not mapped gives a failed read instead of a second fault, and
// sanitizers see no access to poisoned memory. Usable in a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

class MemoryReader {
  public:
    MemoryReader();
    ~MemoryReader();
    MemoryReader(const MemoryReader&) = delete;
    MemoryReader& operator=(const MemoryReader&) = delete;

    bool usable() const { return fd_ >= 0; }
    // True only when all `size` bytes were read.
    bool Read(uint64_t address, void* out, size_t size) const;

  private:
    int fd_;
};

}  // namespace crash
