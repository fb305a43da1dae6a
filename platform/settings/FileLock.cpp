#include "platform/settings/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace settings {

namespace {

bool WaitForOfdLock(int fd, bool& unsupported) {
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    int result;
    do {
        result = fcntl(fd, F_OFD_SETLKW, &range);
    } while (result != 0 && errno == EINTR);
    unsupported = result != 0 && errno == EINVAL;
    return result == 0;
}

bool WaitForFlock(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

FileLock::FileLock(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) return;
    bool unsupported = false;
    held_ = WaitForOfdLock(fd_, unsupported) || (unsupported && WaitForFlock(fd_));
}

FileLock::~FileLock() {
    // Closing the only descriptor of the description releases the lock.
    if (fd_ >= 0) close(fd_);
}

}  // namespace settings
