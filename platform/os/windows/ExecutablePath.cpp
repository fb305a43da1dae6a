/*
 * Gets the running program's file path from the system and converts it to UTF-8, growing the
 * buffer until the path fits; an empty string means failure.
 */
#include "platform/os/ExecutablePath.h"

#include <windows.h>

#include <vector>

namespace os {

// UTF-8, as the program names files on this platform.
std::string ExecutablePath() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer size means the path was cut short, so the buffer doubles
        // from MAX_PATH and gives up once it has reached 32768 units.
        if (length < path.size()) {
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(length),
                                                  nullptr, 0, nullptr, nullptr);
            std::string utf8(static_cast<size_t>(bytes), '\0');
            WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(length), utf8.data(),
                                bytes, nullptr, nullptr);
            return utf8;
        }
        if (path.size() >= 32768) return {};
        path.resize(path.size() * 2);
    }
}

}  // namespace os
