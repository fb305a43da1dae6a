/*
 * Turns UTF-16 names into OS paths through XString (null gives an empty path), and tells whether a
 * path's last component is a dot-name.
 */
#include "foundation/XString.h"
#include "platform/win32/internal/Posix.h"

namespace win32::detail {

std::string ToOsPath(const char16_t* name) {
    return name == nullptr ? std::string() : XString(name).ToOsName();
}

bool IsHiddenName(const std::string& path) {
    size_t end = path.find_last_not_of('/');
    if (end == std::string::npos) return false;
    size_t slash = path.rfind('/', end);
    std::string_view last(path.data() + (slash == std::string::npos ? 0 : slash + 1),
                          end - (slash == std::string::npos ? 0 : slash + 1) + 1);
    // Trailing slashes are skipped: "a/.cache/" is hidden, while "a/..", "." and "/" are not.
    return last.size() > 0 && last[0] == '.' && last != "." && last != "..";
}

}  // namespace win32::detail
