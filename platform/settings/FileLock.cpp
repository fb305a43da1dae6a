/*
 * Takes an exclusive lock on a lock file, first as an open-file-description lock through fcntl
 * and, when the kernel rejects that with EINVAL, through flock. The constructor retries a busy
 * lock with growing pauses until the wait runs out. The descriptor stays open while the object
 * lives, and closing it releases the lock.
 */
#include "platform/settings/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>

namespace settings {

namespace {

enum class Attempt { Got, Busy, Failed, Unsupported };

Attempt TryOfdLock(int fd) {
    // A zero start and length cover the whole file, however large it grows.
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    int result;
    do {
        result = fcntl(fd, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Attempt::Got;
    // Depending on the system, a conflicting lock reports EAGAIN or EACCES; both mean another
    // holder has it.
    if (errno == EAGAIN || errno == EACCES) return Attempt::Busy;
    return errno == EINVAL ? Attempt::Unsupported : Attempt::Failed;
}

Attempt TryFlock(int fd) {
    int result;
    do {
        result = flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) return Attempt::Got;
    return errno == EWOULDBLOCK ? Attempt::Busy : Attempt::Failed;
}

}  // namespace

FileLock::FileLock(const std::string& path, std::chrono::milliseconds wait) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd_ < 0) {
        error_ = "the lock file cannot be opened: " + std::string(std::strerror(errno));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    bool ofd = true;
    // Pauses between tries double from 1 ms and stop growing at 50 ms: 1, 2, 4, 8, 16, 32, 50, 50
    // ms and so on.
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        Attempt attempt = ofd ? TryOfdLock(fd_) : TryFlock(fd_);
        if (attempt == Attempt::Unsupported) {
            ofd = false;
            continue;
        }
        if (attempt == Attempt::Got) {
            held_ = true;
            return;
        }
        if (attempt == Attempt::Failed) {
            error_ = "the lock file cannot be locked: " + std::string(std::strerror(errno));
            return;
        }
        // The deadline is checked only after a busy try, so even a zero wait makes one attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            timedOut_ = true;
            // This reports whole seconds, rounded down: the default 5000 ms reads as 5 s.
            error_ = "another process has held the lock file for more than " +
                     std::to_string(wait.count() / 1000) + " s";
            return;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

FileLock::~FileLock() {
    // Closing the only descriptor of the description releases the lock.
    if (fd_ >= 0) close(fd_);
}

}  // namespace settings
