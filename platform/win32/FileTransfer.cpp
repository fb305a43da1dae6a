// ReadFile, WriteFile and the completion of overlapped transfers.
#include "platform/win32/Win32File.h"
#include "platform/win32/internal/FaultRegistry.h"
#include "platform/win32/internal/Posix.h"

#include <atomic>
#include <system_error>

namespace win32 {
namespace {

using detail::FileObject;
using detail::Transfer;
using detail::TransferResult;

ULONGLONG OffsetOf(const OVERLAPPED& overlapped) {
    return (ULONGLONG{overlapped.OffsetHigh} << 32) | overlapped.Offset;
}

ULONG_PTR LoadStatus(const OVERLAPPED* overlapped) {
    auto& internal = const_cast<ULONG_PTR&>(overlapped->Internal);
    return std::atomic_ref<ULONG_PTR>(internal).load(std::memory_order_acquire);
}

// Ends a transfer that ran before the call returns: the outcome goes to the caller's counters,
// and to overlapped and its event when one was given.
BOOL Finished(const TransferResult& result, bool reportEndOfFile, DWORD* moved,
              OVERLAPPED* overlapped) {
    if (overlapped != nullptr)
        detail::FinishOverlapped(overlapped, result, detail::EventObjectFor(overlapped->hEvent));
    if (moved != nullptr) *moved = result.bytes;
    if (result.error != ERROR_SUCCESS) {
        SetLastError(result.error);
        // A short write still succeeds with its count; the error says why it stopped.
        return result.bytes > 0 ? 1 : 0;
    }
    if (result.endOfFile && reportEndOfFile) {
        SetLastError(ERROR_HANDLE_EOF);
        return 0;
    }
    return 1;
}

BOOL StartTransfer(HANDLE handle, Transfer transfer, DWORD* moved, OVERLAPPED* overlapped) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    if (moved != nullptr) *moved = 0;
    if (transfer.isWrite ? !file->canWrite : !file->canRead) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (file->overlapped) {
        if (overlapped == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        transfer.offset = OffsetOf(*overlapped);
        detail::IoWorker* worker = nullptr;
        if (!detail::OverlappedCompletesAtOnce()) {
            try {
                worker = &file->Worker();
            } catch (const std::system_error&) {
                // No thread to spare: the transfer runs now, as one completed at once.
            }
        }
        if (worker == nullptr) {
            BOOL ok = Finished(file->Execute(transfer), true, moved, overlapped);
            // Overlapped writes that stop short report it as a failure, as their completion would.
            if (ok && transfer.isWrite && overlapped->InternalHigh != transfer.count) ok = 0;
            return ok;
        }
        overlapped->InternalHigh = 0;
        std::atomic_ref<ULONG_PTR>(overlapped->Internal)
            .store(detail::kStatusPending, std::memory_order_relaxed);
        std::shared_ptr<detail::EventObject> event = detail::EventObjectFor(overlapped->hEvent);
        if (event) event->Reset();
        worker->Queue(overlapped, transfer, std::move(event));
        SetLastError(ERROR_IO_PENDING);
        return 0;
    }
    // Synchronous handle: at the given offset when there is an OVERLAPPED, else at the pointer;
    // either way the pointer ends behind the data.
    transfer.offset = overlapped != nullptr ? OffsetOf(*overlapped) : file->pointer;
    TransferResult result = file->Execute(transfer);
    if (file->seekable) file->pointer = transfer.offset + result.bytes;
    return Finished(result, overlapped != nullptr, moved, overlapped);
}

}  // namespace

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* bytesRead, OVERLAPPED* overlapped) {
    Transfer transfer;
    transfer.buffer = buffer;
    transfer.count = toRead;
    return StartTransfer(file, transfer, bytesRead, overlapped);
}

BOOL WriteFile(HANDLE file, const void* data, DWORD toWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped) {
    Transfer transfer;
    transfer.isWrite = true;
    // The bytes are only read from; Transfer keeps one pointer for both directions.
    transfer.buffer = const_cast<void*>(data);
    transfer.count = toWrite;
    return StartTransfer(file, transfer, bytesWritten, overlapped);
}

bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped) {
    return LoadStatus(overlapped) != detail::kStatusPending;
}

BOOL GetOverlappedResult(HANDLE handle, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    if (overlapped == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (LoadStatus(overlapped) == detail::kStatusPending) {
        detail::IoWorker* worker = file->ExistingWorker();
        if (worker == nullptr) {
            SetLastError(ERROR_INVALID_PARAMETER);  // no transfer of this handle was ever queued
            return 0;
        }
        if (!wait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return 0;
        }
        // Rather than idle while the transfer still waits in the queue, run it here.
        if (!worker->RunNowIfNext(overlapped)) {
            if (overlapped->hEvent != nullptr) WaitForSingleObject(overlapped->hEvent, INFINITE);
            if (LoadStatus(overlapped) == detail::kStatusPending) worker->WaitUntilDone(overlapped);
        }
    }
    ULONG_PTR status = LoadStatus(overlapped);
    if (transferred != nullptr) *transferred = static_cast<DWORD>(overlapped->InternalHigh);
    if (status == detail::kStatusSuccess) return 1;
    SetLastError(static_cast<DWORD>(status & ~detail::kStatusFailed));
    return 0;
}

}  // namespace win32
