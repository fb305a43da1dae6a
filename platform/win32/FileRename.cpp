// Renaming, replacing and deleting files by name.
#include "foundation/XString.h"
#include "platform/win32/Win32File.h"
#include "platform/win32/internal/Posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace win32 {
namespace {

// Turns an errno value into the thread's last error and returns FALSE, so a caller can fail with
// one return.
BOOL Failed(int error) {
    detail::SetLastErrorFromErrno(error);
    return 0;
}

// The folder that holds path, so that a rename in it can be flushed.
std::string FolderOf(const std::string& path) {
    // For example "/a/b/c" gives "/a/b", "c" gives "." and "/c" gives "/".
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool SyncFolder(const std::string& path) {
    // fsync on the opened folder writes its entries, and so a rename inside it, to the disk; the
    // result is false if either the open or the fsync fails.
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return false;
    bool synced = ::fsync(dir) == 0;
    ::close(dir);
    return synced;
}

BOOL Rename(const std::string& from, const std::string& to, bool writeThrough) {
    // On POSIX, rename replaces an existing target in one step, so readers see the old or the new
    // file.
    if (::rename(from.c_str(), to.c_str()) != 0) return Failed(errno);
    // The rename has happened; a folder that cannot be flushed does not undo it.
    if (writeThrough) SyncFolder(to);
    // Success clears any earlier last error, whether or not the folder flush worked.
    SetLastError(ERROR_SUCCESS);
    return 1;
}

}  // namespace

BOOL MoveFileExW(const char16_t* existingName, const char16_t* newName, DWORD flags) {
    std::string from = detail::ToOsPath(existingName);
    std::string to = detail::ToOsPath(newName);
    // An empty path, which a null name also gives, is reported as a missing file.
    if (from.empty() || to.empty()) return Failed(ENOENT);
    struct stat info {};
    // lstat does not follow links, so a symbolic link at the target, even a dangling one, counts
    // as an existing file.
    if ((flags & MOVEFILE_REPLACE_EXISTING) == 0 && ::lstat(to.c_str(), &info) == 0) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return 0;
    }
    return Rename(from, to, (flags & MOVEFILE_WRITE_THROUGH) != 0);
}

BOOL ReplaceFileW(const char16_t* replaced, const char16_t* replacement, const char16_t* backup,
                  DWORD flags, void* exclude, void* reserved) {
    // Only the plain form is done: any backup, flag, exclude or reserved value is refused before a
    // file is touched.
    if (backup != nullptr || flags != 0 || exclude != nullptr || reserved != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The order is reversed here, since replacement is the file that gets moved and replaced is
    // its destination.
    std::string to = detail::ToOsPath(replaced);
    std::string from = detail::ToOsPath(replacement);
    if (from.empty() || to.empty()) return Failed(ENOENT);
    struct stat old {};
    if (::stat(to.c_str(), &old) != 0) return Failed(errno);
    // The old file's permissions go over to the new one; owner and group only where allowed.
    if (::chmod(from.c_str(), old.st_mode & 07777) != 0) return Failed(errno);
    // If giving the file to the old owner is not allowed, the second call passes -1 as the owner,
    // which leaves it unchanged, and sets only the group; its result is ignored.
    if (::chown(from.c_str(), old.st_uid, old.st_gid) != 0)
        (void)::chown(from.c_str(), static_cast<uid_t>(-1), old.st_gid);
    return Rename(from, to, true);
}

BOOL DeleteFileW(const char16_t* fileName) {
    std::string path = detail::ToOsPath(fileName);
    if (path.empty()) return Failed(ENOENT);
    if (::unlink(path.c_str()) != 0) return Failed(errno);
    return 1;
}

BOOL LockFileEx(HANDLE handle, DWORD flags, DWORD, DWORD lowBytes, DWORD highBytes,
                OVERLAPPED* overlapped) {
    // An unknown handle gives 0 without setting an error here.
    std::shared_ptr<detail::FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    struct flock lock {};
    lock.l_type = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0 ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    // Without an OVERLAPPED the lock starts at offset 0.
    if (overlapped != nullptr)
        lock.l_start =
            static_cast<off_t>((ULONGLONG{overlapped->OffsetHigh} << 32) | overlapped->Offset);
    // For example highBytes 1 and lowBytes 0 give 4294967296 bytes; 0 and 0 give l_len 0, which
    // fcntl takes as up to the end of the file and beyond.
    lock.l_len = static_cast<off_t>((ULONGLONG{highBytes} << 32) | lowBytes);
    // Open-file-description locks belong to the open file rather than the process, which matches
    // one lock owner per handle.
    int command = (flags & LOCKFILE_FAIL_IMMEDIATELY) != 0 ? F_OFD_SETLK : F_OFD_SETLKW;
    while (fcntl(file->fd, command, &lock) != 0) {
        // Only the blocking command can be interrupted by a signal; the request is simply retried.
        if (errno == EINTR) continue;
        // A conflicting lock shows as EAGAIN or EACCES depending on the system; both become
        // ERROR_LOCK_VIOLATION.
        if (errno == EAGAIN || errno == EACCES) {
            SetLastError(ERROR_LOCK_VIOLATION);
            return 0;
        }
        return Failed(errno);
    }
    return 1;
}

BOOL CancelIoEx(HANDLE handle, OVERLAPPED*) {
    std::shared_ptr<detail::FileObject> file = detail::FileFor(handle);
    if (!file) return 0;
    file->Cancel();
    return 1;
}

DWORD ResolveLinksW(const char16_t* fileName, char16_t* buffer, DWORD size) {
    std::string path = detail::ToOsPath(fileName);
    if (path.empty()) return 0;
    // The loop follows at most 40 links and stops at the first name that is not a link or cannot
    // be examined. A missing target therefore ends the walk with that name as the result.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
        char link[4096];
        const ssize_t length = ::readlink(path.c_str(), link, sizeof link);
        // readlink does not add a NUL, and a length filling the whole buffer may be cut short, so
        // such a result gives 0.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof link) return 0;
        std::string next(link, static_cast<size_t>(length));
        // A relative target is taken from the link's folder, so "/a/l" pointing to "x" becomes
        // "/a/x".
        path = next[0] == '/' ? next : FolderOf(path) + "/" + next;
    }
    XString text = XString::FromOsName(path);
    // The NUL needs one more slot. With a length of 10, a size of 10 returns 11, while a size of
    // 11 copies the name and returns 10.
    if (buffer == nullptr || size <= text.length()) return text.length() + 1;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.length()] = 0;
    return text.length();
}

DWORD GetFileType(HANDLE handle) {
    std::shared_ptr<detail::FileObject> file = detail::FileFor(handle);
    struct stat info {};
    if (!file || fstat(file->fd, &info) != 0) return FILE_TYPE_UNKNOWN;
    // Directories count as disk files too.
    if (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode) || S_ISDIR(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

}  // namespace win32
