// An exclusive lock on a lock file, held from construction to destruction.
// It is an open-file-description lock (flock where those are missing), so it
// excludes other processes and other threads of this one alike. Waiting has
// no time limit: holders keep it for one read and one write of a small file.
// The lock file itself is never removed: removing it would let two holders in.
#pragma once

#include <string>

namespace settings {

class FileLock {
  public:
    // Creates the lock file when missing; Held() tells whether the lock was got.
    explicit FileLock(const std::string& path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return held_; }

  private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace settings
