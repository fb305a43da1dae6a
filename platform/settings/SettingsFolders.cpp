/*
 * Works out where the registry files live from the XDG environment variables, appending the maker
 * folder to each. The user's folder is XDG_CONFIG_HOME, or else the home folder (HOME, else the
 * password database) plus .config. The machine folders come from XDG_CONFIG_DIRS split at colons,
 * with relative entries dropped.
 */
#include "platform/settings/SettingsFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace settings {

namespace {

constexpr char kMakerFolder[] = "/Larkspan";

std::optional<std::string> HomeFolder() {
    const char* home = std::getenv("HOME");
    // HOME is taken only when it is an absolute path; otherwise the user's entry in the password
    // database is asked.
    if (home && home[0] == '/') return std::string(home);
    struct passwd entry;
    struct passwd* found = nullptr;
    // A fixed buffer: an entry that needs more room makes getpwuid_r fail, and then no home folder
    // is known.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return std::string(found->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> UserSettingsFolder() {
    // Relative values are to be ignored, as the XDG rules say.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && configHome[0] == '/') return std::string(configHome) + kMakerFolder;
    std::optional<std::string> home = HomeFolder();
    if (!home) return std::nullopt;
    return *home + "/.config" + kMakerFolder;
}

std::vector<std::string> MachineSettingsFolders() {
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    // A variable that is set but empty counts as unset.
    std::string_view list = (dirs && dirs[0]) ? dirs : "/etc/xdg";
    std::vector<std::string> folders;
    while (!list.empty()) {
        std::string_view entry = list.substr(0, list.find(':'));
        if (!entry.empty() && entry.front() == '/') {
            folders.push_back(std::string(entry) + kMakerFolder);
        }
        // Example "/a::b:/c" gives the entries "/a", "", "b" and "/c", and only /a/Larkspan and
        // /c/Larkspan are kept; for the last entry, find gives npos, and the min stops the removal
        // at the end of the list.
        list.remove_prefix(std::min(list.size(), entry.size() + 1));
    }
    return folders;
}

}  // namespace settings
