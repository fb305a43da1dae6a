/*
 * Applies the tests' registered read faults to reads on real system handles. ReadWithFaults names
 * the file by volume serial number and file index and asks the registry which faults the read
 * touches. A synchronous read then sleeps and either fails or reads. An overlapped read goes to a
 * detached thread that waits out the delay and completes the request itself. faultedReads, keyed
 * by the caller's OVERLAPPED and guarded by faultMutex, is where FaultedResult collects those
 * reads for GetOverlappedResult, and where EndFaultedTransfers cuts delays short and waits for the
 * threads before a handle closes.
 */
#include "platform/win32/windows/NativeFaults.h"

#include "platform/win32/Win32Testing.h"
#include "platform/win32/internal/FaultRegistry.h"

// After the layer's own names, which the system's macros would otherwise replace.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace win32 {
namespace {

// One overlapped read made slow or failing, finished by its own thread.
struct FaultedRead {
    // The handle the worker thread reads from; EndFaultedTransfers picks a handle's reads by it.
    HANDLE file = nullptr;
    bool closing = false;  // the handle is being closed: the delay ends early
    // Set by the worker under faultMutex once bytes and error are final; FaultedResult and
    // EndFaultedTransfers wait on faultChanged for it.
    bool done = false;
    DWORD bytes = 0;
    DWORD error = ERROR_SUCCESS;
};

std::mutex faultMutex;
std::condition_variable faultChanged;
// Keyed by the caller's OVERLAPPED address, so GetOverlappedResult can tell a faulted request from
// a system one; only FaultedResult removes an entry.
std::map<win32::OVERLAPPED*, std::shared_ptr<FaultedRead>> faultedReads;

bool Identify(HANDLE file, detail::FileKey& key) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file, &info)) return false;
    // The 64-bit index joins the high and low halves: high 1 and low 2 give 0x100000002.
    key = {info.dwVolumeSerialNumber, ULONGLONG{info.nFileIndexHigh} << 32 | info.nFileIndexLow};
    return true;
}

bool FindFault(HANDLE file, ULONGLONG offset, DWORD count, detail::FaultHit& hit) {
    detail::FileKey key;
    // A file that cannot be identified counts as unfaulted, so its read goes to the system
    // unchanged.
    return Identify(file, key) && detail::FindReadFault(key, offset, count, hit);
}

// The read itself, at `offset`, whatever kind of handle `file` is.
DWORD ReadAt(HANDLE file, void* buffer, DWORD count, ULONGLONG offset, DWORD& bytes) {
    ::OVERLAPPED own{};
    // A private OVERLAPPED carries the request's offset, and its own event keeps the wait below
    // from touching the caller's event.
    own.Offset = static_cast<::DWORD>(offset);
    own.OffsetHigh = static_cast<::DWORD>(offset >> 32);
    own.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::DWORD done = 0;
    BOOL ok = ::ReadFile(file, buffer, count, &done, &own);
    if (!ok && ::GetLastError() == ERROR_IO_PENDING)
        ok = ::GetOverlappedResult(file, &own, &done, TRUE);
    // Read before CloseHandle, which could overwrite the thread's last error.
    const DWORD error = ok ? ERROR_SUCCESS : ::GetLastError();
    ::CloseHandle(own.hEvent);
    bytes = done;
    return error;
}

void RunFaultedRead(std::shared_ptr<FaultedRead> read, win32::OVERLAPPED* overlapped, void* buffer,
                    DWORD count, ULONGLONG offset, detail::FaultHit hit) {
    {
        std::unique_lock lock(faultMutex);
        // The predicate ends the wait as soon as EndFaultedTransfers sets closing; a zero delay
        // only checks it once.
        faultChanged.wait_for(lock, std::chrono::milliseconds(hit.delayMilliseconds),
                              [&] { return read->closing; });
        // A read cut short by closing fails even when its fault carries no error, and the real
        // read is skipped.
        if (read->closing) hit.error = ERROR_OPERATION_ABORTED;
    }
    DWORD bytes = 0;
    const DWORD error =
        hit.error != ERROR_SUCCESS ? hit.error : ReadAt(read->file, buffer, count, offset, bytes);
    // The outcome and done are published under the waiters' lock before the event is set, so a
    // waiter woken either way sees them.
    std::lock_guard lock(faultMutex);
    read->bytes = bytes;
    read->error = error;
    read->done = true;
    overlapped->InternalHigh = bytes;
    // Every failure leaves the same status here; the exact error is kept in read->error for
    // FaultedResult.
    overlapped->Internal = error == ERROR_SUCCESS ? 0 : 0xC0000001;  // STATUS_UNSUCCESSFUL
    if (overlapped->hEvent != nullptr) ::SetEvent(overlapped->hEvent);
    faultChanged.notify_all();
}

}  // namespace

namespace testhooks {

bool AddReadFault(const char16_t* fileName, const ReadFault& fault) {
    // Attribute access with full sharing lets a fault be registered on a file others hold open;
    // backup semantics also opens directories.
    HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t*>(fileName), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    detail::FileKey key;
    const bool known = Identify(file, key);
    // Saved before CloseHandle so a failed Identify reports its own error.
    const ::DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (!known) {
        ::SetLastError(error);
        return false;
    }
    detail::RegisterReadFault(key, fault);
    return true;
}

}  // namespace testhooks

namespace detail {

bool ReadWithFaults(HANDLE file, void* buffer, DWORD toRead, DWORD* bytesRead,
                    win32::OVERLAPPED* overlapped, BOOL& result) {
    // Without registered faults the read is not examined at all and the caller goes to the system.
    if (!AnyReadFaults()) return false;
    ULONGLONG offset = 0;
    if (overlapped != nullptr) {
        offset = ULONGLONG{overlapped->OffsetHigh} << 32 | overlapped->Offset;
    } else {
        ::LARGE_INTEGER zero{};
        ::LARGE_INTEGER now{};
        // A synchronous read is placed at the current file pointer, found by a zero move; if that
        // query fails the read is not faulted.
        if (!::SetFilePointerEx(file, zero, &now, FILE_CURRENT)) return false;
        offset = static_cast<ULONGLONG>(now.QuadPart);
    }
    FaultHit hit;
    if (!FindFault(file, offset, toRead, hit)) return false;
    if (bytesRead != nullptr) *bytesRead = 0;

    if (overlapped == nullptr) {
        ::Sleep(hit.delayMilliseconds);
        if (hit.error != ERROR_SUCCESS) {
            ::SetLastError(hit.error);
            result = FALSE;
            return true;
        }
        ::DWORD done = 0;
        result = ::ReadFile(file, buffer, toRead, &done, nullptr);
        if (bytesRead != nullptr) *bytesRead = done;
        return true;
    }

    auto read = std::make_shared<FaultedRead>();
    read->file = file;
    {
        std::lock_guard lock(faultMutex);
        // Registered before the thread starts, so GetOverlappedResult called right after the
        // return finds it; an older entry for the same OVERLAPPED is replaced.
        faultedReads[overlapped] = read;
        // Mirrors a pending system request: pending status, no bytes, event reset, so a wait on
        // hEvent blocks until the worker sets it.
        overlapped->Internal = STATUS_PENDING;
        overlapped->InternalHigh = 0;
        if (overlapped->hEvent != nullptr) ::ResetEvent(overlapped->hEvent);
    }
    std::thread(RunFaultedRead, read, overlapped, buffer, toRead, offset, hit).detach();
    ::SetLastError(ERROR_IO_PENDING);
    result = FALSE;
    return true;
}

bool FaultedResult(win32::OVERLAPPED* overlapped, DWORD* transferred, BOOL wait, BOOL& result) {
    std::unique_lock lock(faultMutex);
    auto found = faultedReads.find(overlapped);
    if (found == faultedReads.end()) return false;
    std::shared_ptr<FaultedRead> read = found->second;
    // A poll without wait on an unfinished read reports ERROR_IO_INCOMPLETE and keeps the entry.
    if (!read->done && !wait) {
        ::SetLastError(ERROR_IO_INCOMPLETE);
        result = FALSE;
        return true;
    }
    faultChanged.wait(lock, [&] { return read->done; });
    // Erased once collected, so a later call for the same OVERLAPPED goes to the system.
    faultedReads.erase(found);
    if (transferred != nullptr) *transferred = read->bytes;
    ::SetLastError(read->error);
    result = read->error == ERROR_SUCCESS;
    return true;
}

void EndFaultedTransfers(HANDLE file) {
    std::unique_lock lock(faultMutex);
    if (faultedReads.empty()) return;
    for (auto& entry : faultedReads) {
        // Only this handle's reads are cut short; other handles keep their delays.
        if (entry.second->file == file) entry.second->closing = true;
    }
    faultChanged.notify_all();
    // Waits until every read of this handle is done, so no worker reads after ::CloseHandle;
    // entries stay until FaultedResult collects them.
    faultChanged.wait(lock, [&] {
        return std::all_of(faultedReads.begin(), faultedReads.end(), [&](const auto& entry) {
            return entry.second->file != file || entry.second->done;
        });
    });
}

bool CompletesAtOnce(BOOL result) {
    // Only a pending result qualifies; an overlapped call that finished or failed at once is
    // returned as it is.
    return OverlappedCompletesAtOnce() && !result && ::GetLastError() == ERROR_IO_PENDING;
}

}  // namespace detail
}  // namespace win32
