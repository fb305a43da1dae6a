/*
 * Returns the program's command-line arguments as UTF-16 strings, split by the system's rules,
 * without the program name; nothing when splitting fails.
 */
#include "platform/os/Arguments.h"

#include <windows.h>

#include <shellapi.h>

namespace os {

std::optional<std::vector<std::u16string>> WideArguments() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return std::nullopt;
    std::vector<std::u16string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.emplace_back(reinterpret_cast<const char16_t*>(words[i]));
    LocalFree(words);
    return arguments;
}

}  // namespace os
