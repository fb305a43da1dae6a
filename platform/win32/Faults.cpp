/*
 * Ties a test read fault to the file a path names now, by its device and inode, so reads through
 * any name or handle of that file meet it; an empty path fails as ENOENT would.
 */
#include "platform/win32/Win32Testing.h"
#include "platform/win32/internal/FaultRegistry.h"
#include "platform/win32/internal/Posix.h"

#include <sys/stat.h>

#include <cerrno>

namespace win32::testhooks {

bool AddReadFault(const char16_t* fileName, const ReadFault& fault) {
    struct stat info {};
    std::string path = detail::ToOsPath(fileName);
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        detail::SetLastErrorFromErrno(path.empty() ? ENOENT : errno);
        return false;
    }
    detail::RegisterReadFault(detail::FileKey{info.st_dev, info.st_ino}, fault);
    return true;
}

}  // namespace win32::testhooks
