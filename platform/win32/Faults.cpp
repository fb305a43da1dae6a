#include "platform/win32/Win32Testing.h"
#include "platform/win32/internal/Posix.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <vector>

namespace win32 {
namespace {

struct FaultEntry {
    dev_t device;
    ino_t inode;
    testhooks::ReadFault fault;
};

std::mutex faultMutex;
std::vector<FaultEntry> faults;
std::atomic<bool> anyFaults{false};
std::atomic<bool> completesAtOnce{false};

}  // namespace

namespace testhooks {

bool AddReadFault(const char16_t* fileName, const ReadFault& fault) {
    struct stat info {};
    std::string path = detail::ToOsPath(fileName);
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno(path.empty() ? ENOENT : errno);
        return false;
    }
    std::lock_guard lock(faultMutex);
    faults.push_back(FaultEntry{info.st_dev, info.st_ino, fault});
    anyFaults = true;
    return true;
}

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

bool FindReadFault(dev_t device, ino_t inode, ULONGLONG offset, DWORD count, FaultHit& hit) {
    if (!anyFaults.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(faultMutex);
    bool found = false;
    ULONGLONG end = offset + (count == 0 ? 1 : count);
    for (const FaultEntry& entry : faults) {
        const testhooks::ReadFault& fault = entry.fault;
        if (entry.device != device || entry.inode != inode) continue;
        if (end <= fault.offset || offset >= fault.offset + fault.length) continue;
        found = true;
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
