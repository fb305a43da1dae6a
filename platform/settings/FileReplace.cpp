#include "platform/settings/FileReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    Descriptor dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.get() >= 0 && fsync(dir.get()) == 0;
}

}  // namespace

FileContent ReadWholeFile(const std::string& path, size_t maxBytes) {
    FileContent content;
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) {
        if (errno == ENOENT) content.status = ReadStatus::Missing;
        return content;
    }
    struct stat info;
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<unsigned long long>(info.st_size) > maxBytes) {
        return content;
    }
    char buffer[16384];
    while (true) {
        ssize_t n = read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return content;
        if (n == 0) break;
        // The file may have grown since fstat.
        if (content.bytes.size() + static_cast<size_t>(n) > maxBytes) return FileContent{};
        content.bytes.append(buffer, static_cast<size_t>(n));
    }
    content.status = ReadStatus::Ok;
    return content;
}

bool MakeFolders(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

bool ReplaceFileAtomically(const std::string& folder, const std::string& name,
                           std::string_view bytes) {
    std::string target = folder + "/" + name;
    std::vector<char> temp(target.begin(), target.end());
    for (char c : std::string_view(".XXXXXX"))
        temp.push_back(c);
    temp.push_back('\0');
    Descriptor file(mkostemp(temp.data(), O_CLOEXEC));
    if (file.get() < 0) return false;
    bool written = WriteAll(file.get(), bytes) && fsync(file.get()) == 0;
    written = file.Close() && written;
    if (!written || rename(temp.data(), target.c_str()) != 0) {
        unlink(temp.data());
        return false;
    }
    // The rename is durable once the folder is flushed; a failure here does not undo it.
    SyncFolder(folder);
    return true;
}

}  // namespace settings
