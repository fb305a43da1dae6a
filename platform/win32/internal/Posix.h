// Helpers shared by the layer's units: names, error codes and the file object.
#pragma once

#include "platform/win32/Win32File.h"
#include "platform/win32/internal/KernelObjects.h"

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace win32::detail {

// The name as the operating system takes it (UTF-8 bytes, stray bytes restored).
std::string ToOsPath(const char16_t* name);
// The last component of an OS path starts with '.', which is how this platform hides files.
bool IsHiddenName(const std::string& path);

// Win32 code for an errno value; fd (or -1) tells whether the file lies on an optical drive,
// whose read errors are the drive refusing scrambled sectors.
DWORD ErrorFromErrno(int error, int fd = -1);
// Stores ErrorFromErrno in the thread's last error.
void SetLastErrorFromErrno(int error, int fd = -1);

// Outcome codes kept in OVERLAPPED::Internal.
constexpr ULONG_PTR kStatusSuccess = 0;
constexpr ULONG_PTR kStatusPending = 0x103;
static_assert(sizeof(ULONG_PTR) == 8, "failure codes need the upper half of Internal");
constexpr ULONG_PTR kStatusFailed = ULONG_PTR{1} << 32;  // | the Win32 error code

struct Transfer {
    bool isWrite = false;
    void* buffer = nullptr;  // reads: destination; writes: source
    DWORD count = 0;
    ULONGLONG offset = 0;
};

struct TransferResult {
    DWORD bytes = 0;
    DWORD error = ERROR_SUCCESS;
    bool endOfFile = false;  // a read of at least one byte found no data
};

class IoWorker;

class FileObject : public KernelObject {
  public:
    FileObject(int fd, bool overlapped, bool canRead, bool canWrite);
    ~FileObject() override;

    // Moves the bytes of one transfer on the calling thread. Fault-injection delays end early
    // when the handle is being closed.
    TransferResult Execute(const Transfer& transfer);
    // The I/O thread of an overlapped handle, started on first use.
    IoWorker& Worker();
    IoWorker* ExistingWorker();
    void Close() override;
    // Ends the transfer that waits for data on a pipe, and every later one.
    void Cancel();

    const int fd;
    const bool overlapped;
    const bool canRead;
    const bool canWrite;
    bool seekable = true;
    bool onOpticalDrive = false;
    dev_t device = 0;
    ino_t inode = 0;
    ULONGLONG pointer = 0;  // the file pointer; used by the handle's one user thread only

  private:
    bool SleepUnlessClosing(DWORD milliseconds);
    // Waits until a pipe or device has data or has ended; false when cancelled or closing.
    bool WaitReadable();
    // A pipe or device: read until the count is filled or the writer has gone.
    TransferResult ReadStream(const Transfer& transfer);

    std::atomic<bool> cancelled_{false};

    std::mutex mutex_;
    std::condition_variable closing_;
    bool isClosing_ = false;
    std::unique_ptr<IoWorker> worker_;
};

// The file object behind a handle, or null with ERROR_INVALID_HANDLE.
std::shared_ptr<FileObject> FileFor(HANDLE handle);

// Stores the outcome in overlapped and then sets event (which may be null).
void FinishOverlapped(OVERLAPPED* overlapped, const TransferResult& result,
                      const std::shared_ptr<EventObject>& event);
std::shared_ptr<EventObject> EventObjectFor(HANDLE handle);

// Runs queued transfers of one overlapped handle in order, one at a time.
class IoWorker {
  public:
    explicit IoWorker(FileObject& file);
    ~IoWorker();
    IoWorker(const IoWorker&) = delete;
    IoWorker& operator=(const IoWorker&) = delete;

    void Queue(OVERLAPPED* overlapped, const Transfer& transfer,
               std::shared_ptr<EventObject> event);
    // Runs the transfer behind overlapped on the calling thread when it is next in line and the
    // thread has not begun it; false when it is not queued or someone else runs it.
    bool RunNowIfNext(OVERLAPPED* overlapped);
    // Blocks until the transfer behind overlapped has ended.
    void WaitUntilDone(const OVERLAPPED* overlapped);
    // Ends queued transfers with ERROR_OPERATION_ABORTED, lets a running one end, joins.
    void Stop();

  private:
    struct Job {
        OVERLAPPED* overlapped;
        Transfer transfer;
        std::shared_ptr<EventObject> event;
    };
    void Loop();
    // Runs the first queued job with the lock released meanwhile.
    void RunFront(std::unique_lock<std::mutex>& lock);

    FileObject& file_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> queue_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace win32::detail
