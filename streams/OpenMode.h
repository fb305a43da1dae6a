// The words that say how a stream opens its file: the open mode (access,
// sharing, whether the file is created) and the flags (overlapped transfers).
// The values are those of the Win32 file API, which the file streams pass on.
#pragma once

#include <cstdint>

namespace OpenMode {
constexpr uint32_t kReadShared = 0x80000000;          // read; others may read and write; existing
constexpr uint32_t kReadWriteShareRead = 0x40000200;  // read and write; others may read; existing
constexpr uint32_t kReadWriteCreate = 0x10300;        // read and write; no sharing; open always
constexpr uint32_t kWriteOpenAlways = 0x10000;        // adds write access and open-always
constexpr uint32_t kAccessBits = 0x7F000000;          // copied into the desired access as they are
constexpr uint32_t kDenyWrite = 0x100;
constexpr uint32_t kDenyRead = 0x200;
// Read and write; others may read and write; open always.
constexpr uint32_t kReadWriteShared = kWriteOpenAlways;
}  // namespace OpenMode

namespace OpenFlag {
constexpr uint32_t kOverlapped = 0x40000000;  // transfers with a request run in the background
}  // namespace OpenFlag

namespace StreamError {
// A read from a copy-protected disc sector that the drive refused (in lastError).
constexpr uint32_t kCopyProtectedSector = 0x80030309;
// A read found no more data: a pipe whose writer has gone.
constexpr uint32_t kEndOfData = 38;
// A transfer ended by CancelIo.
constexpr uint32_t kCancelled = 995;
}  // namespace StreamError
