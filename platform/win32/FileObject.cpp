/*
 * Wraps an open descriptor as a kernel object that performs single read and write transfers.
 * Execute first asks the fault registry about reads, then uses positional I/O on seekable files
 * and a waiting loop for streams. Close marks the object closing under the mutex, wakes any
 * sleeper, stops the worker and closes the descriptor; WaitReadable and SleepUnlessClosing watch
 * that mark and the cancel flag, so pending waits end soon after. FileFor and EventObjectFor look
 * up handles by kind, and FinishOverlapped publishes a transfer's outcome into its OVERLAPPED
 * record.
 */
#include "platform/win32/internal/FaultRegistry.h"
#include "platform/win32/internal/Posix.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>

namespace win32::detail {

FileObject::FileObject(int descriptor, bool isOverlapped, bool readable, bool writable)
    : KernelObject(Kind::File),
      fd(descriptor),
      overlapped(isOverlapped),
      canRead(readable),
      canWrite(writable) {}

FileObject::~FileObject() {
    Close();
}

void FileObject::Close() {
    {
        std::lock_guard lock(mutex_);
        // A second Close, such as the destructor's after an explicit Close, returns here, so the
        // descriptor is closed once.
        if (isClosing_) return;
        isClosing_ = true;
    }
    closing_.notify_all();
    // The worker is stopped before the descriptor is closed.
    if (worker_) worker_->Stop();
    ::close(fd);  // also drops the sharing locks of this open
}

void FileObject::Cancel() {
    cancelled_ = true;
}

bool FileObject::WaitReadable() {
    constexpr int kSliceMilliseconds = 100;  // how soon a cancel or close is seen
    for (;;) {
        if (cancelled_) return false;
        {
            std::lock_guard lock(mutex_);
            if (isClosing_) return false;
        }
        struct pollfd watch {};
        watch.fd = fd;
        watch.events = POLLIN;
        // A timeout returns 0 and loops back, so the cancel and closing flags are checked again
        // before each slice.
        const int ready = ::poll(&watch, 1, kSliceMilliseconds);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the read will tell what is wrong
    }
}

TransferResult FileObject::ReadStream(const Transfer& transfer) {
    TransferResult result;
    auto* bytes = static_cast<char*>(transfer.buffer);
    while (result.bytes < transfer.count) {
        if (!WaitReadable()) {
            // An abort is reported only when nothing arrived; bytes already read come back as a
            // success.
            if (result.bytes == 0) result.error = ERROR_OPERATION_ABORTED;
            break;
        }
        ssize_t moved = ::read(fd, bytes + result.bytes, transfer.count - result.bytes);
        if (moved < 0) {
            // EAGAIN comes from a descriptor opened non-blocking, such as a FIFO without a writer;
            // it goes back to waiting.
            if (errno == EINTR || errno == EAGAIN) continue;
            if (result.bytes == 0) result.error = ErrorFromErrno(errno, fd);
            break;
        }
        if (moved == 0) {  // the writer has gone: what came is the rest
            // End of file is reported only when this call read nothing: 3 bytes and then a gone
            // writer return 3 bytes, and the next read reports the end.
            result.endOfFile = result.bytes == 0;
            break;
        }
        result.bytes += static_cast<DWORD>(moved);
    }
    return result;
}

IoWorker& FileObject::Worker() {
    std::lock_guard lock(mutex_);
    // The worker is made on first use, under the mutex, so two callers get the same one.
    if (!worker_) worker_ = std::make_unique<IoWorker>(*this);
    return *worker_;
}

IoWorker* FileObject::ExistingWorker() {
    std::lock_guard lock(mutex_);
    return worker_.get();
}

bool FileObject::SleepUnlessClosing(DWORD milliseconds) {
    std::unique_lock lock(mutex_);
    // True when the whole time passed; false as soon as Close marks the object, which the caller
    // reports as ERROR_OPERATION_ABORTED.
    return !closing_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [this] { return isClosing_; });
}

TransferResult FileObject::Execute(const Transfer& transfer) {
    TransferResult result;
    if (!transfer.isWrite) {
        FaultHit hit;
        // Faults apply to reads only, and a delay comes before the fault's error or the real read.
        if (FindReadFault(FileKey{device, inode}, transfer.offset, transfer.count, hit)) {
            if (hit.delayMilliseconds != 0 && !SleepUnlessClosing(hit.delayMilliseconds)) {
                result.error = ERROR_OPERATION_ABORTED;
                return result;
            }
            if (hit.error != ERROR_SUCCESS) {
                result.error = hit.error;
                return result;
            }
        }
    }
    if (!transfer.isWrite && !seekable) return ReadStream(transfer);
    auto* bytes = static_cast<char*>(transfer.buffer);
    while (result.bytes < transfer.count) {
        size_t left = transfer.count - result.bytes;
        // The offset advances with each partial transfer, so a short pwrite or pread continues
        // after the bytes already moved.
        auto at = static_cast<off_t>(transfer.offset + result.bytes);
        ssize_t moved;
        if (transfer.isWrite)
            moved = seekable ? ::pwrite(fd, bytes + result.bytes, left, at)
                             : ::write(fd, bytes + result.bytes, left);
        else
            moved = seekable ? ::pread(fd, bytes + result.bytes, left, at)
                             : ::read(fd, bytes + result.bytes, left);
        if (moved < 0) {
            if (errno == EINTR) continue;
            // A read that got some bytes reports them; the next read meets the error.
            if (transfer.isWrite || result.bytes == 0) result.error = ErrorFromErrno(errno, fd);
            break;
        }
        if (moved == 0) {
            if (transfer.isWrite) {
                // A write that moves nothing is reported as a full disk rather than retried.
                result.error = ERROR_DISK_FULL;
            } else {
                result.endOfFile = result.bytes == 0;
            }
            break;
        }
        result.bytes += static_cast<DWORD>(moved);
        if (!seekable && !transfer.isWrite) break;  // pipes and terminals hand over what they have
    }
    return result;
}

std::shared_ptr<FileObject> FileFor(HANDLE handle) {
    std::shared_ptr<KernelObject> object = Lookup(handle);
    // A handle of another kind fails just as an unknown one does.
    if (!object || object->kind() != KernelObject::Kind::File) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return std::static_pointer_cast<FileObject>(object);
}

std::shared_ptr<EventObject> EventObjectFor(HANDLE handle) {
    // A null event handle means no event and sets no error.
    if (handle == nullptr) return nullptr;
    std::shared_ptr<KernelObject> object = Lookup(handle);
    if (!object || object->kind() != KernelObject::Kind::Event) return nullptr;
    return std::static_pointer_cast<EventObject>(object);
}

void FinishOverlapped(OVERLAPPED* overlapped, const TransferResult& result,
                      const std::shared_ptr<EventObject>& event) {
    // The error is OR-ed with kStatusFailed; an end of file with no error becomes
    // ERROR_HANDLE_EOF.
    ULONG_PTR status = kStatusSuccess;
    if (result.error != ERROR_SUCCESS)
        status = kStatusFailed | result.error;
    else if (result.endOfFile)
        status = kStatusFailed | ERROR_HANDLE_EOF;
    // The byte count is stored before the release store of Internal, so a reader that acquires
    // Internal sees the count too.
    std::atomic_ref<ULONG_PTR>(overlapped->InternalHigh)
        .store(result.bytes, std::memory_order_relaxed);
    // After this store the issuer may reuse or free the record: it is not touched again.
    std::atomic_ref<ULONG_PTR>(overlapped->Internal).store(status, std::memory_order_release);
    if (event) event->Set();
}

}  // namespace win32::detail
