/*
 * Splits a dialog filter string into pairs of a trimmed description and its trimmed patterns, with
 * '|' separating the parts and ';' separating the patterns.
 */
#include "platform/vcl/FileFilter.h"

#include <string_view>

namespace vcl {

namespace {

// Keeps empty parts ("a||b" gives "a", "" and "b"), and a text without the separator comes back as
// its only part.
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::u16string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

XString Trimmed(std::u16string_view text) {
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return XString(text);
}

}  // namespace

std::vector<FileFilterPair> ParseFileFilter(const XString& filter) {
    std::vector<FileFilterPair> result;
    if (filter.empty()) return result;
    const std::vector<std::u16string_view> parts = Split(filter.view(), u'|');
    // An odd part left at the end has no patterns and is dropped: "A|*.a|B" yields only A.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        FileFilterPair pair{Trimmed(parts[i]), {}};
        for (std::u16string_view pattern : Split(parts[i + 1], u';')) {
            XString trimmed = Trimmed(pattern);
            // Empty patterns, as in "*.a;;*.b", are skipped, so a pair may end up with none.
            if (!trimmed.empty()) pair.patterns.push_back(std::move(trimmed));
        }
        result.push_back(std::move(pair));
    }
    return result;
}

}  // namespace vcl
