// CreateFileW on open(2), with Win32 sharing kept through open-file-description locks.
#include "platform/win32/Win32File.h"
#include "platform/win32/internal/Posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace win32 {
namespace {

// Sharing is recorded as read locks on four bytes far beyond any real data: one byte for each
// access an open holds and for each access it denies to others. Locks of one open never
// conflict with each other, and the system drops them when the descriptor is closed.
constexpr off_t kShareLockBase = 0x7FFFFFFFFFFFFF00;
enum ShareByte : off_t { kHoldsRead = 0, kHoldsWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

struct flock ShareLock(short type, ShareByte byte) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kShareLockBase + byte;
    lock.l_len = 1;
    return lock;
}

bool LockedByOthers(int fd, ShareByte byte) {
    struct flock probe = ShareLock(F_WRLCK, byte);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;  // no locking here: no sharing rules
    return probe.l_type != F_UNLCK;
}

void MarkShared(int fd, ShareByte byte) {
    struct flock lock = ShareLock(F_RDLCK, byte);
    fcntl(fd, F_OFD_SETLK, &lock);
}

// False when an open of someone else forbids this one, or this one would forbid theirs.
bool ApplySharing(int fd, bool read, bool write, DWORD shareMode) {
    bool shareRead = (shareMode & FILE_SHARE_READ) != 0;
    bool shareWrite = (shareMode & FILE_SHARE_WRITE) != 0;
    if ((read && LockedByOthers(fd, kDeniesRead)) || (write && LockedByOthers(fd, kDeniesWrite)) ||
        (!shareRead && LockedByOthers(fd, kHoldsRead)) ||
        (!shareWrite && LockedByOthers(fd, kHoldsWrite)))
        return false;
    if (read) MarkShared(fd, kHoldsRead);
    if (write) MarkShared(fd, kHoldsWrite);
    if (!shareRead) MarkShared(fd, kDeniesRead);
    if (!shareWrite) MarkShared(fd, kDeniesWrite);
    return true;
}

// A write beyond the process's file size limit must fail with ERROR_FILE_TOO_LARGE, not end the
// process: the signal that would is ignored, unless the program has a handler of its own.
void KeepFileSizeLimitAnError() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGXFSZ, SIG_IGN);
        // Likewise a pipe whose reader has gone: ERROR_BROKEN_PIPE.
        if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
            signal(SIGPIPE, SIG_IGN);
    });
}

HANDLE Fail(DWORD code, int fd = -1) {
    if (fd >= 0) ::close(fd);
    SetLastError(code);
    return InvalidHandleValue();
}

int OpenDescriptor(const std::string& path, int flags, bool create, bool exclusive, bool& existed) {
    flags |= O_CLOEXEC | O_NOCTTY;
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!exclusive) {
            int fd = ::open(path.c_str(), flags);
            if (fd >= 0 || errno != ENOENT || !create) {
                existed = fd >= 0;
                return fd;
            }
        }
        int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd >= 0 || errno != EEXIST || exclusive) {
            existed = false;
            return fd;
        }
        // A link to nothing refuses an exclusive create: its target is created, as a plain open
        // with create would.
        struct stat link {};
        struct stat target {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
            ::stat(path.c_str(), &target) != 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), flags | O_CREAT, 0666);
            if (fd >= 0 || errno != ENOENT) {
                existed = false;
                return fd;
            }
        }
        // Someone created it between the two calls: open what is there now.
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

HANDLE CreateFileW(const char16_t* fileName, DWORD desiredAccess, DWORD shareMode, void*,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE) {
    std::string path = detail::ToOsPath(fileName);
    if (path.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    bool read = (desiredAccess & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0;
    bool write =
        (desiredAccess & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
    bool truncate =
        creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    if (creationDisposition == TRUNCATE_EXISTING && !write) return Fail(ERROR_INVALID_PARAMETER);
    if (write) KeepFileSizeLimitAnError();

    // Replacing a hidden file needs the caller to say it stays hidden.
    struct stat before {};
    if (creationDisposition == CREATE_ALWAYS && ::stat(path.c_str(), &before) == 0 &&
        detail::IsHiddenName(path) &&
        (flagsAndAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) == 0)
        return Fail(ERROR_ACCESS_DENIED);

    int flags = read || write ? (write ? O_RDWR : O_RDONLY) : O_PATH;
    // Devices and pipes are opened for exactly what was asked: a read end of a pipe that is only
    // written would keep it from ever breaking.
    struct stat existing {};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (write && !read && exists && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode))
        flags = O_WRONLY;
    // A FIFO without a writer must not block the open; reads wait for data instead, and can be
    // cancelled there.
    if (read && !write && exists && S_ISFIFO(existing.st_mode)) flags |= O_NONBLOCK;
    bool create = creationDisposition == CREATE_NEW || creationDisposition == CREATE_ALWAYS ||
                  creationDisposition == OPEN_ALWAYS;
    bool existed = false;
    int fd = OpenDescriptor(path, flags, create, creationDisposition == CREATE_NEW, existed);
    bool readable = read || write;  // write access opens read-write when the file allows it
    if (fd < 0 && errno == EACCES && write && !read) {
        fd = OpenDescriptor(path, O_WRONLY, create, creationDisposition == CREATE_NEW, existed);
        readable = false;
    }
    if (fd < 0) return Fail(detail::ErrorFromErrno(errno));

    struct stat info {};
    if (fstat(fd, &info) != 0) return Fail(detail::ErrorFromErrno(errno, fd), fd);
    if (S_ISDIR(info.st_mode) && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0)
        return Fail(ERROR_ACCESS_DENIED, fd);
    // A file without write permission is read-only, whoever asks.
    if (write && existed && S_ISREG(info.st_mode) && (info.st_mode & 0222) == 0)
        return Fail(ERROR_ACCESS_DENIED, fd);
    if (flags != O_PATH && readable && !ApplySharing(fd, read, write, shareMode))
        return Fail(ERROR_SHARING_VIOLATION, fd);
    if (truncate && existed && S_ISREG(info.st_mode) && ::ftruncate(fd, 0) != 0)
        return Fail(detail::ErrorFromErrno(errno, fd), fd);

    auto file = std::make_shared<detail::FileObject>(
        fd, (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0, read, write);
    file->seekable = ::lseek(fd, 0, SEEK_CUR) >= 0 || flags == O_PATH;
    file->device = info.st_dev;
    file->inode = info.st_ino;
    HANDLE handle = detail::Register(std::move(file));
    bool reportsExisting =
        creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    SetLastError(existed && reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace win32
