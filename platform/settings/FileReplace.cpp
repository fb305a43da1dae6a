/*
 * Reads files whole within a size limit and identifies them by device, inode, size and times.
 * Files are replaced by writing a temporary sibling, flushing it and renaming it over the target.
 * Descriptor closes each descriptor opened here on every return path, and WriteAll, SyncFolder and
 * IdentityFrom are shared helpers. CanReplaceFile makes the same kind of temporary name as
 * ReplaceFileAtomically, to test the folder without keeping anything.
 */
#include "platform/settings/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace settings {

namespace {

// Closes the descriptor when it goes out of scope.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting whether the close succeeded (it may report a late write error).
    bool Close() {
        // Clearing fd_ first stops the destructor from closing the same number a second time.
        int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 while bytes are left makes no progress, so it counts as a failure
        // instead of looping.
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && fsync(dir.get()) == 0;
}

FileIdentity IdentityFrom(const struct stat& info) {
    FileIdentity identity;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = static_cast<unsigned long long>(info.st_size);
    // Seconds and nanoseconds combine into one count: 2 s and 5 ns give 2000000005.
    identity.modified = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
    identity.changed = info.st_ctim.tv_sec * 1000000000LL + info.st_ctim.tv_nsec;
    return identity;
}

}  // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityFrom(info);
}

FileContent ReadWholeFile(const std::string& path, size_t maxBytes) {
    FileContent content;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the type check below then
    // rejects the FIFO.
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        // Only ENOENT counts as Missing; any other failure, such as EACCES, leaves the status at
        // its default, Failed.
        if (errno == ENOENT) content.status = ReadStatus::Missing;
        content.error = std::strerror(errno);
        return content;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0) {
        content.error = std::strerror(errno);
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.error = "not a regular file";
        return content;
    }
    // The limit is shown in whole MiB: 4194304 bytes reads as "4 MiB".
    const std::string tooLarge = "larger than " + std::to_string(maxBytes >> 20) + " MiB";
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        content.error = tooLarge;
        return content;
    }
    content.bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    while (true) {
        ssize_t n = read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            content.error = std::strerror(errno);
            content.bytes.clear();
            return content;
        }
        if (n == 0) break;
        // The file may have grown since fstat.
        if (content.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            // A fresh FileContent drops the bytes read so far and keeps the status Failed.
            FileContent failed;
            failed.error = tooLarge;
            return failed;
        }
        content.bytes.append(buffer, static_cast<size_t>(n));
    }
    content.status = ReadStatus::Ok;
    // The identity comes from the fstat made before reading, so it describes the file as it was
    // opened.
    content.identity = IdentityFrom(info);
    return content;
}

bool MakeFolders(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    size_t slash = path.find_last_of('/');
    // Parents are made first, from the top down; slash > 0 keeps "/a" from recursing on an empty
    // path.
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    // EEXIST covers a folder that someone else created between the stat and the mkdir.
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFileAtomically(const std::string& folder, const std::string& name,
                           std::string_view bytes, std::string* error) {
    std::string target = folder + "/" + name;
    // mkostemp needs a writable, NUL-terminated buffer ending in six X characters, which it
    // replaces in place with a unique suffix.
    std::vector<char> temp(target.begin(), target.end());
    for (char c : std::string_view(".XXXXXX"))
        temp.push_back(c);
    temp.push_back('\0');
    auto fail = [error](const char* what) {
        if (error != nullptr) *error = std::string(what) + std::strerror(errno);
        return false;
    };
    Descriptor file(mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) return fail("a new file cannot be made beside it: ");
    bool written = WriteAll(file.get(), bytes) && fsync(file.get()) == 0;
    // Close runs whether or not the write succeeded, so the descriptor is closed before any
    // unlink, and a late error from close also counts as a write failure.
    written = file.Close() && written;
    if (!written) {
        // fail runs before unlink, so the message carries the errno of the step that failed rather
        // than that of the cleanup.
        fail("writing failed: ");
        unlink(temp.data());
        return false;
    }
    if (rename(temp.data(), target.c_str()) != 0) {
        fail("it cannot be replaced: ");
        unlink(temp.data());
        return false;
    }
    // The rename is durable once the folder is flushed; a failure here does not undo it.
    SyncFolder(folder);
    // The return is true even when the folder flush fails, because the rename has already taken
    // place.
    return true;
}

}  // namespace settings

namespace settings {

bool CanReplaceFile(const std::string& folder, const std::string& name, std::string* error) {
    std::string target = folder + "/" + name;
    std::vector<char> temp(target.begin(), target.end());
    for (char c : std::string_view(".XXXXXX"))
        temp.push_back(c);
    temp.push_back('\0');
    // The temporary file is unlinked at once and closed when file leaves scope; only whether it
    // could be created matters.
    Descriptor file(mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) {
        if (error != nullptr)
            *error = "a new file cannot be made beside it: " + std::string(std::strerror(errno));
        return false;
    }
    unlink(temp.data());
    // Only an immutable file refuses to be replaced by a rename (EPERM); a read-only one does not.
    if (access(target.c_str(), W_OK) != 0 && errno == EPERM) {
        if (error != nullptr)
            *error = "it cannot be replaced: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace settings
