// The program's arguments as the system keeps them. Windows keeps the command
// line in UTF-16 and gives main() only a copy in the ANSI code page, which
// loses the characters that page cannot show (a file name in Cyrillic on a
// Western system); elsewhere main()'s bytes are the arguments themselves.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace os {

// The words after the program name in UTF-16 where the system keeps them so;
// nothing elsewhere.
std::optional<std::vector<std::u16string>> WideArguments();

}  // namespace os
