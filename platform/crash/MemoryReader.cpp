#include "platform/crash/MemoryReader.h"

#include <fcntl.h>

#include "platform/crash/SignalSafe.h"

namespace crash {

MemoryReader::MemoryReader() : fd_(SysOpen("/proc/self/mem", O_RDONLY | O_CLOEXEC)) {}

MemoryReader::~MemoryReader() {
    if (fd_ >= 0) SysClose(fd_);
}

bool MemoryReader::Read(uint64_t address, void* out, size_t size) const {
    if (fd_ < 0) return false;
    auto* p = static_cast<unsigned char*>(out);
    while (size > 0) {
        // Offsets are signed: the upper half of the address space is not ours anyway.
        if (address > static_cast<uint64_t>(INT64_MAX) - size) return false;
        const long n = SysPread(fd_, p, size, address);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        address += static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace crash
