// File pointer, size, end of file, flushing, control codes and file identity.
#include "foundation/XString.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/internal/Posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

namespace win32 {
namespace {

using detail::FileObject;

// Size of what the descriptor holds: files by their length, block devices by their capacity.
bool SizeOf(const FileObject& file, LONGLONG& size) {
    // Failures set the last error, and the descriptor is passed so EIO is told apart on optical
    // drives.
    struct stat info {};
    if (fstat(file.fd, &info) != 0) {
        detail::SetLastErrorFromErrno(errno, file.fd);
        return false;
    }
    // fstat's size is not used for block devices: their capacity comes from BLKGETSIZE64.
    if (S_ISBLK(info.st_mode)) {
        std::uint64_t bytes = 0;
        if (ioctl(file.fd, BLKGETSIZE64, &bytes) != 0) {
            detail::SetLastErrorFromErrno(errno, file.fd);
            return false;
        }
        size = static_cast<LONGLONG>(bytes);
        return true;
    }
    // Pipes, sockets and character devices have no size and fail with ERROR_INVALID_FUNCTION;
    // directories report st_size.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return false;
    }
    size = info.st_size;
    return true;
}

// Zeroes [begin, end) of the data the file has; bytes beyond its end stay absent.
bool ZeroRange(const FileObject& file, LONGLONG begin, LONGLONG end) {
    LONGLONG size = 0;
    if (!SizeOf(file, size)) return false;
    // The range is cut at the current size: with a size of 1000, [900, 5000) zeroes [900, 1000),
    // and a begin of 1200 zeroes nothing but still succeeds.
    end = std::min(end, size);
    if (begin >= end) return true;
    // Punching a hole with KEEP_SIZE frees the blocks and leaves the length unchanged; the range
    // then reads as zeroes.
    if (fallocate(file.fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, begin, end - begin) == 0)
        return true;
    // Only a file system without hole support falls back to writing; any other error is reported.
    if (errno != EOPNOTSUPP && errno != ENOSYS) {
        detail::SetLastErrorFromErrno(errno, file.fd);
        return false;
    }
    // No holes on this file system: write the zeroes.
    std::vector<char> zeroes(std::min<LONGLONG>(end - begin, 1 << 16));
    // Zeroes are written in pieces of at most 64 KiB from one buffer, each at its own offset, so
    // the descriptor's offset does not move.
    for (LONGLONG at = begin; at < end;) {
        ssize_t written =
            pwrite(file.fd, zeroes.data(),
                   static_cast<size_t>(std::min<LONGLONG>(end - at, zeroes.size())), at);
        // An interrupted write is retried at the same offset.
        if (written < 0 && errno == EINTR) continue;
        // A write that moves nothing would loop forever, so it counts as a full disk.
        if (written <= 0) {
            detail::SetLastErrorFromErrno(written < 0 ? errno : ENOSPC, file.fd);
            return false;
        }
        at += written;
    }
    return true;
}

}  // namespace

// Only the pointer kept in the FileObject changes; the descriptor's own offset is not moved, and a
// target beyond the end is allowed.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPointer,
                      DWORD moveMethod) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    // FileFor has already set ERROR_INVALID_HANDLE.
    if (!file) return 0;
    // A pipe's pointer only counts what went through: it moves, but has no end to start from.
    if (!file->seekable && moveMethod == FILE_END) {
        SetLastError(ERROR_INVALID_FUNCTION);
        return 0;
    }
    LONGLONG origin = 0;
    if (moveMethod == FILE_CURRENT) {
        origin = static_cast<LONGLONG>(file->pointer);
    } else if (moveMethod == FILE_END) {
        if (!SizeOf(*file, origin)) return 0;
    } else if (moveMethod != FILE_BEGIN) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    LONGLONG target = 0;
    // A sum that would overflow fails instead of wrapping to a negative pointer.
    if (__builtin_add_overflow(origin, distance.QuadPart, &target)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Example: pointer 10, FILE_CURRENT, distance -20 gives -10 and ERROR_NEGATIVE_SEEK; the
    // pointer stays where it was.
    if (target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return 0;
    }
    file->pointer = static_cast<ULONGLONG>(target);
    if (newPointer != nullptr) newPointer->QuadPart = target;
    return 1;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    LONGLONG bytes = 0;
    if (!SizeOf(*file, bytes)) return 0;
    if (size != nullptr) size->QuadPart = bytes;
    return 1;
}

BOOL SetEndOfFile(HANDLE handle) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    if (!file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    // The file is cut or extended to the pointer; a pointer that off_t cannot hold is refused
    // without calling ftruncate.
    if (file->pointer > static_cast<ULONGLONG>(std::numeric_limits<off_t>::max()) ||
        ftruncate(file->fd, static_cast<off_t>(file->pointer)) != 0) {
        detail::SetLastErrorFromErrno(errno == 0 ? EFBIG : errno, file->fd);
        return 0;
    }
    return 1;
}

BOOL FlushFileBuffers(HANDLE handle) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    // A handle opened without write access may not flush, even though fsync itself would work on
    // it.
    if (!file->canWrite) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (fsync(file->fd) != 0) {
        detail::SetLastErrorFromErrno(errno, file->fd);
        return 0;
    }
    return 1;
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* inBuffer, DWORD inSize, void*, DWORD,
                     DWORD* bytesReturned, OVERLAPPED* overlapped) {
    std::shared_ptr<FileObject> file = detail::FileFor(device);
    if (!file) return 0;
    // Neither code returns output, so the count is zeroed before anything can fail and the output
    // buffer is ignored.
    if (bytesReturned != nullptr) *bytesReturned = 0;
    struct stat info {};
    if (fstat(file->fd, &info) != 0) {
        detail::SetLastErrorFromErrno(errno, file->fd);
        return 0;
    }
    bool ok = false;
    if (code == FSCTL_SET_SPARSE) {
        // Every file here may have holes; only regular files can be sparse at all.
        ok = S_ISREG(info.st_mode);
        if (!ok) SetLastError(ERROR_INVALID_FUNCTION);
    } else if (code == FSCTL_SET_ZERO_DATA) {
        FILE_ZERO_DATA_INFORMATION range;
        // The input is copied with memcpy, so it need not be aligned, but it must hold a whole
        // FILE_ZERO_DATA_INFORMATION.
        if (inBuffer == nullptr || inSize < sizeof range) {
            SetLastError(ERROR_INVALID_PARAMETER);
        } else if (!file->canWrite) {
            SetLastError(ERROR_ACCESS_DENIED);
        } else {
            std::memcpy(&range, inBuffer, sizeof range);
            LONGLONG begin = range.FileOffset.QuadPart;
            LONGLONG end = range.BeyondFinalZero.QuadPart;
            // begin equal to end is a valid, empty range and succeeds without zeroing.
            if (begin < 0 || end < begin)
                SetLastError(ERROR_INVALID_PARAMETER);
            else if (!S_ISREG(info.st_mode))
                SetLastError(ERROR_INVALID_FUNCTION);
            else
                ok = ZeroRange(*file, begin, end);
        }
    } else {
        SetLastError(ERROR_INVALID_FUNCTION);
    }
    if (!ok) return 0;
    // Control codes finish before returning, also on overlapped handles.
    if (overlapped != nullptr)
        detail::FinishOverlapped(overlapped, detail::TransferResult{},
                                 detail::EventObjectFor(overlapped->hEvent));
    return 1;
}

BOOL GetFileInformationByHandleEx(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS infoClass, void* info,
                                  DWORD infoSize) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    // Only FileIdInfo is answered; every other class fails with ERROR_INVALID_PARAMETER.
    if (infoClass != FileIdInfo || info == nullptr || infoSize < sizeof(FILE_ID_INFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    struct stat status {};
    if (fstat(file->fd, &status) != 0) {
        detail::SetLastErrorFromErrno(errno, file->fd);
        return 0;
    }
    FILE_ID_INFO id;
    // The identity is the same device and inode pair that read faults are keyed on; the inode
    // fills the first eight bytes of the identifier.
    id.VolumeSerialNumber = status.st_dev;
    std::uint64_t inode = status.st_ino;
    std::memcpy(id.FileId.Identifier, &inode, sizeof inode);
    std::memcpy(info, &id, sizeof id);
    return 1;
}

DWORD GetFinalPathNameByHandleW(HANDLE handle, char16_t* buffer, DWORD size, DWORD) {
    std::shared_ptr<FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    // The path is read from the descriptor's link under /proc, so it names the file as it is now,
    // even if it was renamed after opening.
    std::string link = "/proc/self/fd/" + std::to_string(file->fd);
    std::vector<char> target(4096);
    for (;;) {
        ssize_t length = readlink(link.c_str(), target.data(), target.size());
        if (length < 0) {
            detail::SetLastErrorFromErrno(errno);
            return 0;
        }
        // readlink does not terminate the text and cuts it silently, so a result that fills the
        // buffer may be cut: the buffer doubles, 4096 to 8192, and the link is read again.
        if (static_cast<size_t>(length) < target.size()) {
            target.resize(static_cast<size_t>(length));
            break;
        }
        target.resize(target.size() * 2);
    }
    XString path = XString::FromOsName(std::string_view(target.data(), target.size()));
    // A null or small buffer gets the length needed including the terminator; on success the
    // length without it comes back, so a path of 10 units with size 10 returns 11, and with size
    // 11 returns 10.
    if (buffer == nullptr || size <= path.length()) return path.length() + 1;
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.length()] = 0;
    return path.length();
}

}  // namespace win32
