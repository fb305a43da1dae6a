// Where dumps go by default: the user's state folder (XDG base directories).
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/crash/CrashHandler.h"

namespace crash {
namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // A HOME that is unset or relative falls back to the password database entry.
    if (home != nullptr && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when it gives no limit; then a 16 KiB buffer is used.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry = {};
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/')
        return found->pw_dir;
    // No home folder at all makes DefaultDumpFolder return an empty string.
    return {};
}

}  // namespace

std::string DefaultDumpFolder() {
    std::string base;
    // The base directory rules ignore a relative path.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.local/state";
    }
    // Trailing slashes are trimmed so that one separator joins the parts: "/data/state//" gives
    // "/data/state/Packwright/CrashDumps", and "/" gives "/Packwright/CrashDumps".
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (base != "/") base += '/';
    return base + "Packwright/CrashDumps";
}

}  // namespace crash
