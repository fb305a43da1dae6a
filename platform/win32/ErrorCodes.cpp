/*
 * Turns errno values into Win32 error codes and sets them as the thread's last error. Most values
 * map one to one; EIO alone also looks at the descriptor, and becomes STG_E_CSS_SCRAMBLED_SECTOR
 * when the descriptor sits on an optical drive, else ERROR_CRC. Optical drives are recognised by
 * their device major number or by the SCSI type the system lists for the device in sysfs.
 */
#include "platform/win32/internal/Posix.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace win32::detail {
namespace {

constexpr unsigned kScsiCdRomMajor = 11;

// True when the block device dev is a CD/DVD drive: SCSI CD-ROM major, or a device whose
// SCSI peripheral type is 5 (TYPE_ROM).
bool IsOpticalDevice(dev_t dev) {
    if (major(dev) == kScsiCdRomMajor) return true;
    // The path is built from the device's numbers, for example device 8:0 gives
    // /sys/dev/block/8:0/device/type; a missing file or a text that is not a number leaves value
    // at -1, so the answer is false.
    std::ifstream type("/sys/dev/block/" + std::to_string(major(dev)) + ":" +
                       std::to_string(minor(dev)) + "/device/type");
    int value = -1;
    return (type >> value) && value == 5;
}

bool OnOpticalDrive(int fd) {
    struct stat info {};
    // A negative descriptor or a failing fstat counts as not optical, so EIO then becomes
    // ERROR_CRC.
    if (fd < 0 || fstat(fd, &info) != 0) return false;
    // For a block device opened directly st_rdev is that device; for a file st_dev is the device
    // holding it, so both a disc node and a file on a disc are checked.
    return IsOpticalDevice(S_ISBLK(info.st_mode) ? info.st_rdev : info.st_dev);
}

}  // namespace

DWORD ErrorFromErrno(int error, int fd) {
    switch (error) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
        case ETXTBSY:
            return ERROR_ACCESS_DENIED;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EFBIG:
            return ERROR_FILE_TOO_LARGE;
        case EIO:
            return OnOpticalDrive(fd) ? STG_E_CSS_SCRAMBLED_SECTOR : ERROR_CRC;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case EAGAIN:
            return ERROR_LOCK_VIOLATION;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ENOSYS:
        case EOPNOTSUPP:
        case ENOTTY:
            return ERROR_INVALID_FUNCTION;
        case ESPIPE:
        case EINVAL:
        case EOVERFLOW:
        // Besides the three listed, any errno not named above also becomes
        // ERROR_INVALID_PARAMETER.
        default:
            return ERROR_INVALID_PARAMETER;
    }
}

void SetLastErrorFromErrno(int error, int fd) {
    SetLastError(ErrorFromErrno(error, fd));
}

}  // namespace win32::detail
