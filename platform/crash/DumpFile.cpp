/*
 * Appends the pieces of a dump to an open file by positioned writes at a cursor that starts at the
 * first free offset. Begin rounds the cursor up to 8 bytes and checks that the piece still ends
 * below 4 GiB. Each Append method then writes there and moves the cursor past it, while WriteAt
 * fills a spot reserved earlier. The first failure clears ok_, and every later append returns 0
 * without writing.
 */
#include "platform/crash/DumpFile.h"

#include <fcntl.h>

#include "platform/crash/MemoryReader.h"
#include "platform/crash/SignalSafe.h"

namespace crash {
namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFu;  // RVAs are 32-bit

// One static buffer keeps the copy off the heap and the signal stack, so two appends must not run
// at once.
uint8_t chunkBuffer[kChunk];

}  // namespace

uint32_t DumpFile::Begin(size_t size) {
    if (!ok_) return 0;
    // Example: a cursor of 13 becomes 16, and 16 stays 16.
    cursor_ = (cursor_ + 7) & ~uint64_t(7);
    // The cursor is tested first, so that kMaxFileSize - cursor_ cannot wrap and the sum is never
    // formed.
    if (cursor_ > kMaxFileSize || size > kMaxFileSize - cursor_) {
        ok_ = false;
        return 0;
    }
    return static_cast<uint32_t>(cursor_);
}

uint32_t DumpFile::Append(const void* data, size_t size) {
    const uint32_t rva = Begin(size);
    if (!ok_) return 0;
    if (!SysPwriteAll(fd_, data, size, cursor_)) {
        ok_ = false;
        return 0;
    }
    cursor_ += size;
    return rva;
}

uint32_t DumpFile::AppendMemory(const MemoryReader& memory, uint64_t address, size_t size) {
    const uint32_t rva = Begin(size);
    if (!ok_) return 0;
    size_t done = 0;
    while (done < size && ok_) {
        const size_t n = size - done < kChunk ? size - done : kChunk;
        // An unreadable chunk is written as zeros, so the piece keeps its full size and later RVAs
        // stay as computed.
        if (!memory.Read(address + done, chunkBuffer, n)) SafeFill(chunkBuffer, 0, n);
        if (!SysPwriteAll(fd_, chunkBuffer, n, cursor_ + done)) ok_ = false;
        done += n;
    }
    if (!ok_) return 0;
    cursor_ += size;
    return rva;
}

uint32_t DumpFile::AppendFile(const char* path, uint32_t& size) {
    size = 0;
    // The length is unknown until the file is read, so Begin(0) only aligns; the 4 GiB bound is
    // checked per chunk below.
    const uint32_t rva = Begin(0);
    if (!ok_) return 0;
    const int in = SysOpen(path, O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    uint64_t length = 0;
    for (;;) {
        const long n = SysRead(in, chunkBuffer, kChunk);
        if (n <= 0) break;
        if (length + static_cast<uint64_t>(n) > kMaxFileSize - cursor_ ||
            !SysPwriteAll(fd_, chunkBuffer, static_cast<size_t>(n), cursor_ + length)) {
            ok_ = false;
            break;
        }
        length += static_cast<uint64_t>(n);
    }
    SysClose(in);
    if (!ok_) return 0;
    cursor_ += length;
    size = static_cast<uint32_t>(length);
    return rva;
}

// Does not move the cursor; used for space that was already reserved.
bool DumpFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (ok_ && !SysPwriteAll(fd_, data, size, offset)) ok_ = false;
    return ok_;
}

}  // namespace crash
