/*
 * Keeps test read faults keyed by a file's device and inode in one list guarded by a mutex.
 * RegisterReadFault adds entries, ClearReadFaults empties the list, and FindReadFault merges every
 * entry that overlaps a read. The atomic anyFaults lets reads skip the lock while the list is
 * empty. completesAtOnce is a separate switch, only stored here and read back.
 */
#include "platform/win32/internal/FaultRegistry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace win32 {
namespace {

struct FaultEntry {
    detail::FileKey file;
    testhooks::ReadFault fault;
};

std::mutex faultMutex;
std::vector<FaultEntry> faults;
std::atomic<bool> anyFaults{false};
std::atomic<bool> completesAtOnce{false};

}  // namespace

namespace testhooks {

void ClearReadFaults() {
    std::lock_guard lock(faultMutex);
    faults.clear();
    anyFaults = false;
}

void SetOverlappedCompletesAtOnce(bool atOnce) {
    completesAtOnce = atOnce;
}

}  // namespace testhooks

namespace detail {

void RegisterReadFault(const FileKey& file, const testhooks::ReadFault& fault) {
    std::lock_guard lock(faultMutex);
    faults.push_back(FaultEntry{file, fault});
    anyFaults = true;
}

bool AnyReadFaults() {
    // A relaxed load is enough: the flag only lets FindReadFault skip the lock, and the list
    // itself is read under the mutex.
    return anyFaults.load(std::memory_order_relaxed);
}

bool FindReadFault(const FileKey& file, ULONGLONG offset, DWORD count, FaultHit& hit) {
    if (!AnyReadFaults()) return false;
    std::lock_guard lock(faultMutex);
    bool found = false;
    // A read of zero bytes is treated as one byte, so it still hits a fault at its offset: offset
    // 100, count 0 checks [100, 101).
    const ULONGLONG end = offset + (count == 0 ? 1 : count);
    for (const FaultEntry& entry : faults) {
        const testhooks::ReadFault& fault = entry.fault;
        if (!(entry.file == file)) continue;
        // Half-open ranges: a fault at offset 100 of length 10 covers [100, 110), so a read at 110
        // misses it.
        if (end <= fault.offset || offset >= fault.offset + fault.length) continue;
        found = true;
        // Across overlapping faults the longest delay wins, and the first error in registration
        // order wins, as long as the caller's hit still holds ERROR_SUCCESS.
        hit.delayMilliseconds = std::max(hit.delayMilliseconds, fault.delayMilliseconds);
        if (hit.error == ERROR_SUCCESS) hit.error = fault.error;
    }
    return found;
}

bool OverlappedCompletesAtOnce() {
    return completesAtOnce.load(std::memory_order_relaxed);
}

}  // namespace detail
}  // namespace win32
