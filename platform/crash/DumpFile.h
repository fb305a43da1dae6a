// The dump file being written: pieces are appended at 8-byte boundaries
// and located by their 32-bit offsets (RVAs). After any failed write the
// file is marked failed and every later call returns 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

class MemoryReader;

class DumpFile {
  public:
    DumpFile(int fd, uint64_t firstFreeOffset) : fd_(fd), cursor_(firstFreeOffset) {}

    // Each returns the RVA of the appended piece, 0 on failure.
    uint32_t Append(const void* data, size_t size);
    // Copies process memory; bytes that cannot be read are written as zeros.
    uint32_t AppendMemory(const MemoryReader& memory, uint64_t address, size_t size);
    // Copies a whole file (e.g. under /proc); `size` receives its length.
    uint32_t AppendFile(const char* path, uint32_t& size);
    bool WriteAt(uint64_t offset, const void* data, size_t size);

    bool ok() const { return ok_; }

  private:
    uint32_t Begin(size_t size);

    int fd_;
    uint64_t cursor_;
    bool ok_ = true;
};

}  // namespace crash
