// An exclusive lock on a lock file, held from construction to destruction.
// It is an open-file-description lock (flock where those are missing), so it
// excludes other processes and other threads of this one alike. Holders keep
// it for one read and one write of a small file, so waiting is limited: a
// lock not got within the wait (another process stuck while holding it) is
// not held, and Error() says why.
// The lock file itself is never removed: removing it would let two holders in.
#pragma once

#include <chrono>
#include <string>

namespace settings {

class FileLock {
  public:
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    // Creates the lock file when missing; Held() tells whether the lock was got.
    explicit FileLock(const std::string& path, std::chrono::milliseconds wait = kDefaultWait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return held_; }
    // Why the lock is not held; empty when it is.
    const std::string& Error() const { return error_; }
    // Not held because someone else held it all the wait.
    bool TimedOut() const { return timedOut_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    bool timedOut_ = false;
    std::string error_;
};

}  // namespace settings
