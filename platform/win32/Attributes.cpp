// File attributes as this platform has them: READONLY is the lack of every write permission,
// HIDDEN a name that starts with '.', DIRECTORY a folder.
#include "platform/win32/Win32File.h"
#include "platform/win32/internal/Posix.h"

#include <sys/stat.h>

#include <cerrno>

namespace win32 {

DWORD GetFileAttributesW(const char16_t* fileName) {
    std::string path = detail::ToOsPath(fileName);
    struct stat info {};
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (::stat(path.c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode)) attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((info.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (detail::IsHiddenName(path)) attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISREG(info.st_mode) && info.st_blocks * 512 < info.st_size)
        attributes |= FILE_ATTRIBUTE_SPARSE_FILE;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// Only READONLY can change here: the others follow from the name and the kind of file.
BOOL SetFileAttributesW(const char16_t* fileName, DWORD attributes) {
    std::string path = detail::ToOsPath(fileName);
    struct stat info {};
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (::stat(path.c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno(errno);
        return 0;
    }
    mode_t mode = info.st_mode & 07777;
    bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    mode_t wanted = readOnly ? mode & ~mode_t{0222} : ((mode & 0222) == 0 ? mode | S_IWUSR : mode);
    if (wanted != mode && ::chmod(path.c_str(), wanted) != 0) {
        detail::SetLastErrorFromErrno(errno);
        return 0;
    }
    return 1;
}

}  // namespace win32
