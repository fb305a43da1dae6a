/*
 * Converts between UTF-8 and UTF-16 with the system's conversion calls. Each conversion takes two
 * passes: one asks for the size, the second converts into storage of that size.
 */
#include "platform/crash/windows/WidePaths.h"

#include <windows.h>

namespace crash::windows {

bool Utf8ToWide(const char* text, wchar_t* out, size_t capacity) {
    if (text == nullptr || capacity == 0) return false;
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    // A length of -1 makes the conversion include the terminator, so `needed` counts the NUL as
    // well.
    if (needed <= 0 || static_cast<size_t>(needed) > capacity) return false;
    return MultiByteToWideChar(CP_UTF8, 0, text, -1, out, needed) == needed;
}

std::wstring Utf8ToWide(const std::string& text) {
    const int needed =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    // With an explicit length no NUL is converted, so the string holds only the characters. A
    // failed conversion gives an empty string.
    std::wstring wide(static_cast<size_t>(needed > 0 ? needed : 0), L'\0');
    if (needed > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            needed);
    return wide;
}

std::string WideToUtf8(const wchar_t* text) {
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // `needed` counts the NUL: 1 means an empty input and 0 a failure, and both give an empty
    // string.
    if (needed <= 1) return {};
    std::string utf8(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), needed, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(needed - 1));
    return utf8;
}

}  // namespace crash::windows
