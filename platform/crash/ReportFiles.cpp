/*
 * Helpers for report files, used outside the signal handler. ResolveDumpInFolder accepts a dump
 * path only if, after symlinks and dot components are resolved, it names a regular file directly
 * inside the resolved folder. WriteWholeFile replaces a file's contents.
 */
#include "platform/crash/ReportFiles.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/crash/SignalSafe.h"

namespace crash {
namespace {

std::string RealPath(const std::string& path) {
    // realpath with a null buffer allocates its result, which is released with free; a path that
    // cannot be resolved gives an empty string.
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

}  // namespace

std::string ResolveDumpInFolder(const std::string& dumpPath, const std::string& folder) {
    if (dumpPath.empty() || folder.empty()) return {};
    const std::string dump = RealPath(dumpPath);
    const std::string realFolder = RealPath(folder);
    if (dump.empty() || realFolder.empty()) return {};
    struct stat info = {};
    if (stat(dump.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    const size_t slash = dump.rfind('/');
    // A file directly under the root has its slash at 0, so its parent is '/'. Files in subfolders
    // of the folder do not match.
    const std::string parent = slash == 0 ? std::string("/") : dump.substr(0, slash);
    return parent == realFolder ? dump : std::string();
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size) {
    // O_NOFOLLOW makes open fail when the final component is a symbolic link; the file is
    // truncated, and the umask reduces mode 0666.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    const bool written = SysWriteAll(fd, bytes, size);
    const bool closed = close(fd) == 0;
    // A failed close also fails the call.
    return written && closed;
}

}  // namespace crash
