// Reading the registry file's text. Every line that cannot be read is
// reported and left out; the rest of the file still counts.
#include <cstdint>
#include <optional>

#include "foundation/XString.h"
#include "platform/settings/RegDocumentBuilder.h"
#include "platform/settings/RegText.h"

namespace settings {

namespace {

// Only these two headers are accepted on the first line that is not blank, compared exactly after
// blanks at both ends are trimmed.
constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kOldHeader = u"REGEDIT4";
// A key path must start with one of these roots, compared through SameRegName.
constexpr std::u16string_view kRoots[] = {u"HKEY_CURRENT_USER", u"HKEY_LOCAL_MACHINE",
                                          u"HKEY_CLASSES_ROOT", u"HKEY_USERS",
                                          u"HKEY_CURRENT_CONFIG"};

// One line without its line end; badEncoding makes Run report the line instead of reading it.
struct TextLine {
    std::u16string text;
    bool badEncoding = false;
};

bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only one trailing CR is dropped, so a line ending in two CRs keeps one and is marked bad.
void AddLine(std::vector<TextLine>& lines, std::u16string text, bool badEncoding) {
    if (!text.empty() && text.back() == u'\r') text.pop_back();
    // A line feed never gets here; NUL, CR and unpaired surrogates make no text.
    badEncoding = badEncoding || !IsWritableRegName(text);
    lines.push_back(TextLine{std::move(text), badEncoding});
}

// Lines are split on the decoded unit, not on the raw byte: little-endian bytes 41 0A give U+0A41,
// which does not end a line.
std::vector<TextLine> SplitUtf16(std::string_view bytes, bool bigEndian) {
    std::vector<TextLine> lines;
    std::u16string line;
    // Stopping at i + 1 < size leaves a lone last byte undecoded; it shows only as the last line's
    // flag.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        uint8_t b0 = static_cast<uint8_t>(bytes[i]), b1 = static_cast<uint8_t>(bytes[i + 1]);
        char16_t c = bigEndian ? char16_t(b0 << 8 | b1) : char16_t(b1 << 8 | b0);
        if (c == u'\n') {
            AddLine(lines, std::move(line), false);
            line.clear();
        } else {
            line += c;
        }
    }
    // An odd byte at the end: the last line is cut off.
    AddLine(lines, std::move(line), bytes.size() % 2 != 0);
    return lines;
}

// A file ending in LF yields a last empty line, which Run skips as blank.
std::vector<TextLine> SplitUtf8(std::string_view bytes) {
    std::vector<TextLine> lines;
    while (true) {
        size_t end = bytes.find('\n');
        std::string_view raw = bytes.substr(0, end);
        // Bytes that are not UTF-8 come back as unpaired surrogates.
        AddLine(lines, std::u16string(XString::FromUtf8(raw).view()), false);
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

// The byte order mark is stripped and picks the decoding; without one the bytes are read as UTF-8.
std::vector<TextLine> SplitLines(std::string_view bytes) {
    auto startsWith = [&](std::string_view bom) { return bytes.substr(0, bom.size()) == bom; };
    if (startsWith("\xFF\xFE")) return SplitUtf16(bytes.substr(2), false);
    if (startsWith("\xFE\xFF")) return SplitUtf16(bytes.substr(2), true);
    if (startsWith("\xEF\xBB\xBF")) return SplitUtf8(bytes.substr(3));
    return SplitUtf8(bytes);
}

// At most 8 digits, so the value fits 32 bits: "2a" gives 42, while "", "0x2a" and "123456789"
// give nothing.
std::optional<uint32_t> HexNumber(std::u16string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char16_t c : digits) {
        uint32_t d;
        if (c >= u'0' && c <= u'9') {
            d = c - u'0';
        } else if (c >= u'a' && c <= u'f') {
            d = c - u'a' + 10;
        } else if (c >= u'A' && c <= u'F') {
            d = c - u'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value << 4 | d;
    }
    return value;
}

bool StartsWithNoCase(std::u16string_view s, std::u16string_view prefix) {
    return s.size() >= prefix.size() && SameRegName(s.substr(0, prefix.size()), prefix);
}

// A quoted text starting at s[pos]; only \\ and \" are escapes.
std::optional<std::u16string> ReadQuoted(std::u16string_view s, size_t& pos) {
    if (pos >= s.size() || s[pos] != u'"') return std::nullopt;
    std::u16string text;
    for (++pos; pos < s.size(); ++pos) {
        char16_t c = s[pos];
        if (c == u'"') {
            ++pos;
            return text;
        }
        if (c == u'\\') {
            if (pos + 1 == s.size() || (s[pos + 1] != u'\\' && s[pos + 1] != u'"')) break;
            c = s[++pos];
        }
        text += c;
    }
    return std::nullopt;
}

bool IsValidKeyPath(std::u16string_view path) {
    if (!IsWritableRegName(path)) return false;
    // With no backslash, find gives npos and root is the whole path, so a bare root such as
    // "HKEY_USERS" is checked too.
    std::u16string_view root = path.substr(0, path.find(u'\\'));
    bool knownRoot = false;
    for (std::u16string_view r : kRoots)
        knownRoot = knownRoot || SameRegName(root, r);
    // A path that JoinKeyPath would not rebuild unchanged is refused, so the file must hold the
    // path in that form.
    return knownRoot && JoinKeyPath(root, path.substr(root.size())) == path;
}

// Walks the lines once. index_ is shared: ReadHexBytes advances it over continuation lines, so Run
// resumes after them and Problem numbers the line reached.
class Parser {
  public:
    explicit Parser(std::vector<TextLine> lines) : lines_(std::move(lines)) {}

    RegParseResult Run() {
        bool headerChecked = false;
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            const TextLine& line = lines_[index_];
            std::u16string_view text = Trim(line.text);
            if (text.empty() && !line.badEncoding) continue;
            // A missing header is reported once, and that line is still read as a key or value.
            if (!headerChecked) {
                headerChecked = true;
                if (!line.badEncoding && (text == kHeader || text == kOldHeader)) continue;
                Problem("no \"Windows Registry Editor Version 5.00\" header");
            }
            if (line.badEncoding) {
                Problem("not valid text");
            } else if (text.front() == u';') {
                continue;
            } else if (text.front() == u'[') {
                KeyLine(text);
            } else {
                ValueLine(text);
            }
        }
        result_.document = builder_.Finish();
        return std::move(result_);
    }

  private:
    // Always false, so that a reader can end with `return Problem(...)`.
    bool Problem(const char* what) {
        result_.problems.push_back("line " + std::to_string(index_ + 1) + ": " + what);
        return false;
    }

    bool KeyLine(std::u16string_view text) {
        // Values below a key that cannot be read are left out with it.
        builder_.CloseKey();
        skipValues_ = true;
        if (text.back() != u']') return Problem("key line without a closing ']'");
        // text starts with '[' and ends with ']', so this is the inside; "[]" gives an empty path,
        // which IsValidKeyPath refuses.
        std::u16string_view path = text.substr(1, text.size() - 2);
        bool remove = !path.empty() && path.front() == u'-';
        if (remove) path.remove_prefix(1);
        if (!IsValidKeyPath(path)) return Problem("not a key path below a registry root");
        if (remove) {
            // "[-HKEY_CURRENT_USER\A]" removes A with its subtree; the values that follow are
            // skipped.
            builder_.RemoveKeyTree(path);
            return true;
        }
        builder_.OpenKey(path);
        skipValues_ = false;
        return true;
    }

    bool ValueLine(std::u16string_view text) {
        RegValue value;
        size_t pos = 0;
        // "@" names the default value, whose name stays empty.
        if (text.front() == u'@') {
            pos = 1;
        } else if (auto name = ReadQuoted(text, pos)) {
            value.name = std::move(*name);
        } else {
            return Problem("neither a key nor a value");
        }
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos == text.size() || text[pos] != u'=') return Problem("no '=' after the value name");
        std::u16string_view data = Trim(text.substr(pos + 1));
        bool remove = data == u"-";
        // The data is read before the current key is checked, so a continued hex value consumes
        // its continuation lines even when the value is then dropped.
        if (!remove && !ReadData(data, value)) return false;
        // Under a skipped key this returns true with no report; only a value before any key line
        // is a problem.
        if (!builder_.HasCurrentKey()) return skipValues_ || Problem("value before the first key");
        if (!IsWritableRegName(value.name)) return Problem("value name that cannot be kept");
        if (remove) {
            // "name"=- removes the value.
            builder_.RemoveValue(value.name);
        } else {
            builder_.SetValue(std::move(value));
        }
        return true;
    }

    bool ReadData(std::u16string_view data, RegValue& value) {
        // Tried in order: quoted text, dword:, hex:, hex(N):, the prefixes in any case. The text
        // must end at its closing quote, so "a"b fails.
        if (!data.empty() && data.front() == u'"') {
            size_t pos = 0;
            auto text = ReadQuoted(data, pos);
            if (!text || pos != data.size()) {
                return Problem("string value with an unknown escape or no closing quote");
            }
            value.type = kRegSz;
            value.data = EncodeRegString(*text);
            return true;
        }
        if (StartsWithNoCase(data, u"dword:")) {
            auto number = HexNumber(data.substr(6));
            if (!number) return Problem("dword value not 1 to 8 hexadecimal digits");
            value.type = kRegDword;
            value.data = EncodeRegDword(*number);
            return true;
        }
        if (StartsWithNoCase(data, u"hex:")) {
            value.type = kRegBinary;
            return ReadHexBytes(data.substr(4), value.data);
        }
        if (StartsWithNoCase(data, u"hex(")) {
            // "hex(7):" gives type 7; "hex():" gives no digits and fails.
            size_t close = data.find(u"):");
            auto type = close == std::u16string_view::npos ? std::nullopt
                                                           : HexNumber(data.substr(4, close - 4));
            if (!type) return Problem("hex(type) value with an unreadable type");
            value.type = *type;
            return ReadHexBytes(data.substr(close + 2), value.data);
        }
        return Problem("value data of no known form");
    }

    // Comma-separated bytes; a '\' at the end of a line continues them on the next.
    bool ReadHexBytes(std::u16string_view first, std::vector<uint8_t>& bytes) {
        std::u16string list(Trim(first));
        // Lines are joined before the bytes are split: "01,02,\" followed by "03" gives 01 02 03.
        while (!list.empty() && list.back() == u'\\') {
            list.pop_back();
            // What follows must be more bytes; the line is left for the next reader.
            std::u16string_view next;
            // A missing next line or one with bad encoding counts as empty.
            if (index_ + 1 < lines_.size() && !lines_[index_ + 1].badEncoding) {
                next = Trim(lines_[index_ + 1].text);
            }
            // The next line must begin with a hex digit, so a following key or value line is not
            // swallowed and stays for Run.
            if (next.empty() || !HexNumber(next.substr(0, 1))) {
                return Problem("hexadecimal data cut off");
            }
            ++index_;
            list += next;
        }
        // An empty list, as in "hex:", gives a value with no bytes.
        std::u16string_view rest = list;
        while (!rest.empty()) {
            size_t comma = rest.find(u',');
            std::u16string_view item = Trim(rest.substr(0, comma));
            // Items longer than two characters are refused before HexNumber, so "100" is not read
            // as a byte.
            auto byte = item.size() <= 2 ? HexNumber(item) : std::nullopt;
            // A trailing comma is tolerated; an empty item elsewhere is not.
            if (!byte) return Problem("hexadecimal data with a byte that is not 00 to ff");
            bytes.push_back(static_cast<uint8_t>(*byte));
            if (comma == std::u16string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        return true;
    }

    std::vector<TextLine> lines_;
    size_t index_ = 0;
    RegParseResult result_;
    RegDocumentBuilder builder_;
    // True after a key line that was unreadable or removed keys, until a key is opened.
    bool skipValues_ = false;
};

}  // namespace

RegParseResult ParseRegText(std::string_view bytes) {
    // Splits the bytes into lines by encoding, then parses them in one pass.
    return Parser(SplitLines(bytes)).Run();
}

}  // namespace settings
