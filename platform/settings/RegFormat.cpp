// Writing the registry file's text the way the registry editor exports it.
#include <cstdio>

#include "foundation/XString.h"
#include "platform/settings/RegText.h"

namespace settings {

namespace {

// Hexadecimal data continues on the next line (after a "\") once a line has
// this many characters, as the editor wraps it.
constexpr size_t kHexWrapAt = 76;

std::string Utf8(std::u16string_view text) {
    return XString(text).ToUtf8();
}

std::string Quoted(std::u16string_view text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        if (c == '\\' || c == '"') out += '\\';
        out += c;
    }
    return out + '"';
}

// A REG_SZ that reads back the same from "text": one NUL unit at its end and
// nothing that cannot stand on one UTF-8 line.
bool FitsQuotedString(const RegValue& value) {
    if (value.type != kRegSz || value.data.size() < 2 || value.data.size() % 2 != 0) return false;
    std::u16string text = DecodeRegString(value.data);
    return text.size() * 2 + 2 == value.data.size() && IsWritableRegName(text);
}

void AppendHex(std::string& out, size_t lineStart, const std::vector<uint8_t>& data) {
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        bool last = i + 1 == data.size();
        std::snprintf(byte, sizeof byte, last ? "%02x" : "%02x,", data[i]);
        out += byte;
        if (!last && out.size() - lineStart >= kHexWrapAt) {
            out += "\\\n  ";
            lineStart = out.size() - 2;
        }
    }
}

void AppendValue(std::string& out, const RegValue& value) {
    size_t lineStart = out.size();
    out += value.name.empty() ? std::string("@") : Quoted(value.name);
    out += '=';
    if (FitsQuotedString(value)) {
        out += Quoted(DecodeRegString(value.data));
    } else if (auto number = DecodeRegDword(value)) {
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", *number);
        out += text;
    } else {
        char prefix[24];
        if (value.type == kRegBinary) {
            std::snprintf(prefix, sizeof prefix, "hex:");
        } else {
            std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
        }
        out += prefix;
        AppendHex(out, lineStart, value.data);
    }
    out += '\n';
}

}  // namespace

bool IsWritableRegName(std::u16string_view name) {
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = name[i];
        if (c == 0 || c == u'\r' || c == u'\n') return false;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

std::string FormatRegText(const RegDocument& document) {
    std::string out = "Windows Registry Editor Version 5.00\n\n";
    for (const RegKey& key : document.Keys()) {
        out += '[' + Utf8(key.path) + "]\n";
        for (const RegValue& value : key.values)
            AppendValue(out, value);
        out += '\n';
    }
    return out;
}

}  // namespace settings
