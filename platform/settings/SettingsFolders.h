// Where the registry files live: the user's in the XDG configuration home,
// the machine's (read-only) in the XDG configuration folders.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace settings {

inline constexpr char kRegistryFileName[] = "registry.reg";

// $XDG_CONFIG_HOME/Larkspan, with ~/.config when the variable is unset or not
// an absolute path; nothing when no home folder is known.
std::optional<std::string> UserSettingsFolder();

// Larkspan below each folder of $XDG_CONFIG_DIRS (/etc/xdg when unset), most
// important first.
std::vector<std::string> MachineSettingsFolders();

}  // namespace settings
