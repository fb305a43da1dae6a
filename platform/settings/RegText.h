// The registry file's text: the format of the Windows registry editor's
// exports ("Windows Registry Editor Version 5.00", one [key] line per key,
// then "name"=data lines: "text", dword:0000002a, hex:.., hex(N):..).
// Written as UTF-8 with LF line ends; read as UTF-8 or, after a byte order
// mark, UTF-16, with LF or CRLF line ends, ';' comment lines, and the "-"
// forms that delete a key or a value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/settings/RegDocument.h"

namespace settings {

struct RegParseResult {
    RegDocument document;               // everything that could be read
    std::vector<std::string> problems;  // "line N: what is wrong", one per unreadable line
};

// Never fails: a line that cannot be read is left out and reported.
RegParseResult ParseRegText(std::string_view bytes);

// The text of a document; every name in it must pass IsWritableRegName.
std::string FormatRegText(const RegDocument& document);

// Whether a key or value name can stand in the text: no NUL, CR or LF, and
// no unpaired surrogate (the text is UTF-8).
bool IsWritableRegName(std::u16string_view name);

}  // namespace settings
