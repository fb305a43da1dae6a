/*
 * Implements the stream over a Win32 file handle. The handle's own file pointer is the position,
 * and the window start and trim inherited from XFileStream are added or subtracted on every
 * position and size. Read and Write share Transfer, which uses a caller IORequest, a one-call
 * LocalOverlapped, or plain synchronous I/O, depending on the request and on whether the handle
 * was opened overlapped. With a caller request the pointer is left for CompleteRequest to advance.
 * Fill zeroes large ranges as sparse data through ControlCode and falls back to chunked writes,
 * and Seek uses Fill to write out gaps of 1 GiB or more.
 */
#include "streams/WinAPIFileStream.h"

#include "foundation/Logger.h"
#include "platform/win32/Win32File.h"
#include "streams/IORequest.h"
#include "streams/PathAttributes.h"

#include <limits>
#include <vector>

using namespace win32;

// The shared constants equal the Win32 values, so flags and error codes pass between the stream
// interface and Win32 without translation.
static_assert(OpenFlag::kOverlapped == FILE_FLAG_OVERLAPPED);
static_assert(StreamError::kCopyProtectedSector == STG_E_CSS_SCRAMBLED_SECTOR);
static_assert(StreamError::kEndOfData == ERROR_HANDLE_EOF);
static_assert(StreamError::kCancelled == ERROR_OPERATION_ABORTED);

namespace {

constexpr uint64_t kSparseGap = 0x40000000;  // gaps of 1 GiB or more are written when seeking
// SetFilePointerEx takes a signed 64-bit offset. Larger absolute positions are therefore refused
// with ERROR_NEGATIVE_SEEK rather than cast to a negative value.
constexpr uint64_t kLargestOffset = std::numeric_limits<LONGLONG>::max();

void SetOffset(OVERLAPPED& overlapped, uint64_t offset) {
    // Clearing these means a reused request does not report the previous status and byte count;
    // CompleteRequest reads the byte count back from InternalHigh.
    overlapped.Internal = 0;
    overlapped.InternalHigh = 0;
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
}

uint64_t TransferOffset(const OVERLAPPED& overlapped) {
    // Rebuilds the 64-bit offset the transfer started at from its two 32-bit halves.
    return (uint64_t{overlapped.OffsetHigh} << 32) | overlapped.Offset;
}

// An OVERLAPPED of one call, with an event of its own that goes with it.
struct LocalOverlapped {
    OVERLAPPED overlapped;
    explicit LocalOverlapped(uint64_t offset) {
        SetOffset(overlapped, offset);
        // The event is manual-reset and created signalled. It lives exactly as long as this one
        // call.
        overlapped.hEvent = CreateEventW(nullptr, 1, 1, nullptr);
    }
    ~LocalOverlapped() {
        if (overlapped.hEvent != nullptr) CloseHandle(overlapped.hEvent);
    }
    LocalOverlapped(const LocalOverlapped&) = delete;
    LocalOverlapped& operator=(const LocalOverlapped&) = delete;
};

}  // namespace

WinAPIFileStream::WinAPIFileStream(const XString& streamName, uint32_t desiredAccess,
                                   uint32_t shareMode, void* securityAttributes,
                                   uint32_t creationDisposition, uint32_t flagsAndAttributes,
                                   HANDLE templateFile)
    : XFileStream(streamName) {
    Open(desiredAccess, shareMode, securityAttributes, creationDisposition, flagsAndAttributes,
         templateFile);
}

WinAPIFileStream::WinAPIFileStream(const XString& streamName, uint32_t mode, uint32_t flags)
    : XFileStream(streamName) {
    bool writeAlways = (mode & OpenMode::kWriteOpenAlways) != 0;
    // Read access is always requested. Write access comes from kWriteOpenAlways or from the access
    // bits of the mode itself.
    uint32_t access =
        GENERIC_READ | (writeAlways ? GENERIC_WRITE : 0) | (mode & OpenMode::kAccessBits);
    // Bits 8 and 9 of mode are subtracted from FILE_SHARE_READ | FILE_SHARE_WRITE (3): 0 shares
    // both, 1 leaves FILE_SHARE_WRITE (2), 2 leaves FILE_SHARE_READ (1), and 3 shares nothing.
    uint32_t share = 3 - ((mode >> 8) & 3);
    // kWriteOpenAlways creates a missing file; every other mode requires the file to exist
    // already.
    Open(access, share, nullptr, writeAlways ? OPEN_ALWAYS : OPEN_EXISTING,
         flags | FILE_ATTRIBUTE_NORMAL, nullptr);
}

WinAPIFileStream::~WinAPIFileStream() {
    if (handle != nullptr) CloseHandle(handle);
}

void WinAPIFileStream::Open(uint32_t access, uint32_t share, void* security, uint32_t disposition,
                            uint32_t flags, HANDLE templateFile) {
    // The overlapped mode is recorded even when the open fails. Transfer and ControlCode choose
    // their OVERLAPPED from it.
    if ((flags & FILE_FLAG_OVERLAPPED) != 0) isOverlapped = true;
    XString path = ApiPathName(name);
    HANDLE opened =
        CreateFileW(path.c_str(), access, share, security, disposition, flags, templateFile);
    if (opened != InvalidHandleValue()) {
        handle = opened;
        return;
    }
    // After a failure the handle stays null, which IsOpen reports, and the Win32 code is kept
    // here.
    lastError = GetLastError();
    // Replacing a hidden file fails unless the new attributes keep it hidden.
    if (lastError == ERROR_ACCESS_DENIED && disposition == CREATE_ALWAYS &&
        flags == FILE_ATTRIBUTE_NORMAL)
        Open(access, share, security, disposition, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN,
             templateFile);
}

uint64_t WinAPIFileStream::FilePointer() {
    LARGE_INTEGER pointer;
    // Moving by 0 from FILE_CURRENT reads the pointer without changing it.
    if (!SetFilePointerEx(handle, LARGE_INTEGER{0}, &pointer, FILE_CURRENT)) {
        lastError = GetLastError();
        return 0;
    }
    return static_cast<uint64_t>(pointer.QuadPart);
}

bool WinAPIFileStream::MoveFilePointer(uint64_t absolute) {
    LARGE_INTEGER target{static_cast<LONGLONG>(absolute)};
    LARGE_INTEGER now;
    if (absolute > kLargestOffset || !SetFilePointerEx(handle, target, &now, FILE_BEGIN)) {
        lastError = absolute > kLargestOffset ? ERROR_NEGATIVE_SEEK : GetLastError();
        return false;
    }
    // Success means the pointer landed exactly on absolute. Landing anywhere else counts as
    // failure, with no error code recorded.
    return static_cast<uint64_t>(now.QuadPart) == absolute;
}

uint64_t WinAPIFileStream::Pos() {
    // Example: with a window starting at 512 and the pointer at 612, Pos is 100.
    return FilePointer() - startOffset;
}

uint64_t WinAPIFileStream::Size() {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) return 0;
    // Example: a 10,000-byte file with start 512 and trim 488 shows 9,000 bytes; an 800-byte file
    // with the same window shows 0.
    auto bytes = static_cast<uint64_t>(size.QuadPart);
    // A file that shrank below its window shows nothing rather than wrapping around.
    return bytes > startOffset + endTrim ? bytes - startOffset - endTrim : 0;
}

uint64_t WinAPIFileStream::Seek(uint64_t pos) {
    // pos is a visible position; target is the absolute one.
    uint64_t target = startOffset + pos;
    LARGE_INTEGER size;
    // Only a gap of at least kSparseGap past the current end is filled first; a smaller gap just
    // moves the pointer past the end.
    if (GetFileSizeEx(handle, &size) && target > static_cast<uint64_t>(size.QuadPart) &&
        target - static_cast<uint64_t>(size.QuadPart) >= kSparseGap) {
        LARGE_INTEGER end;
        // The fill must start at the end of the file, so it runs only when the pointer moved there
        // matches the size read above. A Fill of zeros longer than 1024 bytes tries a sparse zero
        // range before writing chunks.
        if (SetFilePointerEx(handle, LARGE_INTEGER{0}, &end, FILE_END) &&
            end.QuadPart == size.QuadPart)
            Fill(0, target - static_cast<uint64_t>(size.QuadPart), nullptr);
    }
    LARGE_INTEGER now;
    if (target <= kLargestOffset &&
        SetFilePointerEx(handle, LARGE_INTEGER{static_cast<LONGLONG>(target)}, &now, FILE_BEGIN))
        return static_cast<uint64_t>(now.QuadPart) - startOffset;
    lastError = target > kLargestOffset ? ERROR_NEGATIVE_SEEK : GetLastError();
    return 0 - startOffset;
}

void WinAPIFileStream::SetSize(uint64_t size) {
    // The visible size becomes an absolute end by adding the window start and the trim, so the
    // trimmed tail keeps its length. Example: size 100 with start 512 and trim 16 ends the file at
    // 628.
    uint64_t newEnd = size + startOffset + endTrim;
    // SetEndOfFile cuts or extends the file at the pointer, so the pointer is moved first; it is
    // left at the new end.
    if (MoveFilePointer(newEnd)) {
        if (!SetEndOfFile(handle)) lastError = GetLastError();
    } else if (newEnd == 0) {
        if (!SetEndOfFile(handle)) lastError = GetLastError();
    }
}

uint32_t WinAPIFileStream::Transfer(bool isWrite, void* buffer, uint32_t count, IORequest* req) {
    std::unique_ptr<LocalOverlapped> local;
    OVERLAPPED* overlapped = nullptr;
    if (req != nullptr) {
        // Only the offset and status are reset, taken from the current pointer; the caller's event
        // is kept.
        SetOffset(req->overlapped, FilePointer());  // the event stays the request's
        overlapped = &req->overlapped;
    } else if (isOverlapped) {
        local = std::make_unique<LocalOverlapped>(FilePointer());
        overlapped = &local->overlapped;
    }
    DWORD moved = 0;
    BOOL ok = isWrite ? WriteFile(handle, buffer, count, &moved, overlapped)
                      : ReadFile(handle, buffer, count, &moved, overlapped);
    if (ok) {
        // The system does not move the pointer of an overlapped handle.
        if (local) MoveFilePointer(TransferOffset(*overlapped) + moved);
        // A short write still returns its count, but the error is recorded for the caller.
        if (isWrite && moved != count) lastError = GetLastError();
        return moved;
    }
    lastError = GetLastError();
    // A read that hits end of data with a request on a synchronous handle reports 0 bytes rather
    // than failure.
    if (!isWrite && lastError == ERROR_HANDLE_EOF && req != nullptr && !isOverlapped) return 0;
    // Only a local OVERLAPPED is waited for here. A pending caller request returns kFailed32 with
    // lastError ERROR_IO_PENDING, to be collected through WaitRequest and CompleteRequest.
    if (lastError == ERROR_IO_PENDING && local) {
        if (!GetOverlappedResult(handle, overlapped, &moved, 1)) {
            lastError = GetLastError();
            return kFailed32;
        }
        // The pointer is moved behind the data, counting from the offset where the transfer
        // started.
        return MoveFilePointer(TransferOffset(*overlapped) + moved) ? moved : kFailed32;
    }
    return kFailed32;
}

uint32_t WinAPIFileStream::Read(void* buffer, uint32_t count, IORequest* req) {
    return Transfer(false, buffer, count, req);
}

uint32_t WinAPIFileStream::Write(const void* data, uint32_t count, IORequest* req) {
    // Writes only read from the buffer; one transfer routine serves both directions.
    return Transfer(true, const_cast<void*>(data), count, req);
}

uint64_t WinAPIFileStream::Fill(uint8_t value, uint64_t count, IORequest* req) {
    // Only zero fills longer than 1024 bytes on a stream whose KindTag is 0 try the sparse path;
    // every other fill writes chunks.
    if (value != 0 || count <= 1024 || KindTag() != 0) return FillByChunks(value, count);
    // Zeroes become a sparse range: mark the file sparse, zero the range, extend the file.
    if (!ControlCode(FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, nullptr, nullptr))
        return FillByChunks(value, count);
    uint64_t start = FilePointer();
    // start + count must fit in LONGLONG, the type of FILE_ZERO_DATA_INFORMATION's offsets.
    if (count > kLargestOffset - start) return FillByChunks(value, count);
    uint64_t end = start + count;
    FILE_ZERO_DATA_INFORMATION range;
    range.FileOffset.QuadPart = static_cast<LONGLONG>(start);
    range.BeyondFinalZero.QuadPart = static_cast<LONGLONG>(end);
    // FSCTL_SET_ZERO_DATA zeroes [start, end) but does not lengthen the file, hence the size check
    // that follows.
    if (ControlCode(FSCTL_SET_ZERO_DATA, &range, sizeof range, nullptr, 0, nullptr, req)) {
        LARGE_INTEGER size;
        bool sized = GetFileSizeEx(handle, &size);
        if (sized && static_cast<uint64_t>(size.QuadPart) < end) {
            // SetSize takes a visible size, so the window start is taken off end here; SetSize
            // adds it back along with the trim. Example: start 0, pointer 4096 and count 1 MiB
            // give end 1,052,672.
            SetSize(end - startOffset);
            // A file that could not grow (full disk, size limit) has not been filled.
            sized = GetFileSizeEx(handle, &size) && static_cast<uint64_t>(size.QuadPart) >= end;
        }
        // On success the pointer ends behind the range, where a write of count bytes would leave
        // it.
        if (sized) return MoveFilePointer(end) ? count : 0;
        MoveFilePointer(start);
        return FillByChunks(value, count);
    }
    // With a caller request on an overlapped handle the zeroing may still be running. Returning 0
    // avoids writing the same range again in chunks.
    if (isOverlapped && lastError == ERROR_IO_PENDING) return 0;
    MoveFilePointer(start);
    return FillByChunks(value, count);
}

bool WinAPIFileStream::Flush() {
    return FlushFileBuffers(handle) != 0;
}

StreamHandle WinAPIFileStream::IsOpen() {
    return handle;
}

StreamHandle WinAPIFileStream::Handle() {
    return handle;
}

const XString& WinAPIFileStream::FinalPath(int32_t) {
    constexpr DWORD kCapacity = 2048;
    if (handle == nullptr) return name;
    std::vector<char16_t> path(kCapacity);
    // Flags 0 ask for the normalized path with a drive-letter volume name. A result of 0, or one
    // that does not fit the buffer, leaves name unchanged.
    DWORD length = GetFinalPathNameByHandleW(handle, path.data(), kCapacity, 0);
    // The stream's name itself is replaced, so Name() and SetAttributes use the resolved path from
    // then on.
    if (length >= 1 && length < kCapacity) name = XString(path.data(), length);
    return name;
}

IORequest* WinAPIFileStream::InitRequestWithEvent(IORequest* req) {
    if (req == nullptr) return nullptr;
    SetOffset(req->overlapped, FilePointer());
    // The event is manual-reset and created signalled; transfers made with this request keep it.
    req->overlapped.hEvent = CreateEventW(nullptr, 1, 1, nullptr);
    return req;
}

void WinAPIFileStream::InitRequest(IORequest* req) {
    if (req != nullptr) SetOffset(req->overlapped, FilePointer());
}

bool WinAPIFileStream::CompleteRequest(IORequest* req) {
    // After completion InternalHigh holds the number of bytes transferred. The pointer therefore
    // moves from the start offset to just behind the data.
    return MoveFilePointer(TransferOffset(req->overlapped) + req->overlapped.InternalHigh);
}

bool WinAPIFileStream::WaitRequest(IORequest* req, uint32_t* transferred) {
    DWORD moved = 0;
    // The final argument 1 makes this block until the request has finished.
    BOOL ok = GetOverlappedResult(handle, &req->overlapped, &moved, 1);
    if (transferred != nullptr) *transferred = moved;
    if (!ok) lastError = GetLastError();
    return ok != 0;
}

bool WinAPIFileStream::SizeKnown() {
    // A stream that is not open counts as size-known. Pipes and character devices do not.
    return handle == nullptr || GetFileType(handle) == FILE_TYPE_DISK;
}

void WinAPIFileStream::CancelIo() {
    // Cancels every outstanding transfer on this handle, whichever thread issued it.
    if (handle != nullptr) CancelIoEx(handle, nullptr);
}

bool WinAPIFileStream::ControlCode(uint32_t code, void* in, uint64_t inSize, void* out,
                                   uint32_t outSize, uint32_t* bytesReturned, IORequest* req) {
    std::unique_ptr<LocalOverlapped> local;
    // On a synchronous handle the request's OVERLAPPED, or null when there is no request, is
    // passed as given.
    OVERLAPPED* overlapped = req != nullptr ? &req->overlapped : nullptr;
    if (isOverlapped) {
        if (req != nullptr) {
            // The request's offset is taken from the current pointer. Its event must already
            // exist, as InitRequestWithEvent makes it.
            InitRequest(req);
            if (req->overlapped.hEvent == nullptr) {
                if (LogEnabled(Error))
                    Logger::Instance().Log(Error, "DriveHandleFileStream",
                                           "Fill() OVERLAPPED *needs* Event");
                throw ControlCodeError();
            }
        } else {
            local = std::make_unique<LocalOverlapped>(FilePointer());
            overlapped = &local->overlapped;
        }
    }
    // DeviceIoControl takes a 32-bit input size.
    if (inSize > std::numeric_limits<DWORD>::max()) {
        lastError = ERROR_INVALID_PARAMETER;
        return false;
    }
    DWORD localCount = 0;
    DWORD* count = bytesReturned != nullptr ? bytesReturned : &localCount;
    if (DeviceIoControl(handle, code, in, static_cast<DWORD>(inSize), out, outSize, count,
                        overlapped)) {
        if (req != nullptr && isOverlapped)
            *count = static_cast<DWORD>(req->overlapped.InternalHigh);
        return true;
    }
    lastError = GetLastError();
    // As in Transfer, only the local OVERLAPPED is waited for. With a request, a pending call
    // returns false with ERROR_IO_PENDING, which Fill checks for.
    if (local && lastError == ERROR_IO_PENDING) {
        if (GetOverlappedResult(handle, overlapped, count, 1)) return true;
        lastError = GetLastError();
    }
    return false;
}
