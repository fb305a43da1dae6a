// Constants of the minidump (MDMP) file format as Linux minidumps use it,
// and a little-endian field writer for its packed records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash::mdmp {

inline constexpr uint32_t kSignature = 0x504D444D;  // "MDMP"
inline constexpr uint32_t kVersion = 0xA793;
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kDirectoryEntrySize = 12;

enum StreamType : uint32_t {
    kThreadList = 3,
    kModuleList = 4,
    kMemoryList = 5,
    kException = 6,
    kSystemInfo = 7,
    kMiscInfo = 15,
    kThreadInfoList = 17,
    kLinuxProcStatus = 0x47670004,
    kLinuxCmdLine = 0x47670006,
    kLinuxAuxv = 0x47670008,
    kLinuxMaps = 0x47670009,
};

// Dump type flags and what they select here.
inline constexpr uint32_t kWithDataSegs = 0x1;                     // writable image data
inline constexpr uint32_t kWithIndirectlyReferencedMemory = 0x40;  // memory the stack points to
inline constexpr uint32_t kWithThreadInfo = 0x1000;                // thread times and affinity

inline constexpr uint32_t kPlatformLinux = 0x8201;
inline constexpr uint16_t kArchitectureAmd64 = 9;
inline constexpr uint32_t kCvSignatureElfBuildId = 0x4270454C;  // "BpEL"

inline constexpr size_t kSystemInfoSize = 56;
inline constexpr size_t kMiscInfoSize = 24;
inline constexpr size_t kThreadSize = 48;
inline constexpr size_t kThreadInfoSize = 64;
inline constexpr size_t kModuleSize = 108;
inline constexpr size_t kMemoryDescriptorSize = 16;
inline constexpr size_t kExceptionStreamSize = 168;
inline constexpr unsigned kMaxExceptionParameters = 15;

// Writes little-endian fields into a caller's buffer; any write past the
// end marks the writer failed instead of touching memory beyond it.
class LeWriter {
  public:
    LeWriter(uint8_t* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    void U8(uint8_t v) { PutAt(size_, v, 1); }
    void U16(uint16_t v) { PutAt(size_, v, 2); }
    void U32(uint32_t v) { PutAt(size_, v, 4); }
    void U64(uint64_t v) { PutAt(size_, v, 8); }
    void Zeros(size_t n) {
        if (!Fits(size_, n)) return;
        for (size_t i = 0; i < n; ++i)
            buffer_[size_ + i] = 0;
        size_ += n;
    }
    void Bytes(const void* data, size_t n) {
        if (!Fits(size_, n)) return;
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            buffer_[size_ + i] = p[i];
        size_ += n;
    }
    // Writes at a fixed offset inside what has been written or reserved.
    void U16At(size_t offset, uint16_t v) { PutAt(offset, v, 2); }
    void U32At(size_t offset, uint32_t v) { PutAt(offset, v, 4); }
    void U64At(size_t offset, uint64_t v) { PutAt(offset, v, 8); }

    size_t size() const { return size_; }
    bool ok() const { return ok_; }
    const uint8_t* data() const { return buffer_; }

  private:
    bool Fits(size_t offset, size_t n) {
        if (offset > capacity_ || n > capacity_ - offset) ok_ = false;
        return ok_;
    }
    void PutAt(size_t offset, uint64_t v, size_t n) {
        if (!Fits(offset, n)) return;
        for (size_t i = 0; i < n; ++i)
            buffer_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
        if (offset + n > size_) size_ = offset + n;
    }

    uint8_t* buffer_;
    size_t capacity_;
    size_t size_ = 0;
    bool ok_ = true;
};

}  // namespace crash::mdmp
