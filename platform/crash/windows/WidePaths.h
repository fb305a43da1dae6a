// UTF-8 (the program's names) to and from the system's UTF-16.
#pragma once

#include <cstddef>
#include <string>

namespace crash::windows {

// False when `text` does not fit into `capacity` units with its NUL.
bool Utf8ToWide(const char* text, wchar_t* out, size_t capacity);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const wchar_t* text);

}  // namespace crash::windows
