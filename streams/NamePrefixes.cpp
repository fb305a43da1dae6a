/*
 * Text helpers that recognise device paths and walk the "\\#\keyword(arguments)" prefixes at the
 * front of a stream name. PrefixLength is the scanner the other helpers build on: it measures one
 * prefix, or the whole run of them, from an index. ParseRangePrefix, FindPromptPrefix and
 * PathWithoutPrefixes then step through a name with those lengths. No function keeps state between
 * calls.
 */
#include "streams/NamePrefixes.h"

#include "foundation/XStringList.h"

namespace {

// The marker is four characters, so a keyword starts at index + 4. The window marker adds '(', so
// a window prefix has an empty keyword and its arguments start at index + 5.
constexpr std::u16string_view kPrefixMarker = u"\\\\#\\";
constexpr std::u16string_view kWindowMarker = u"\\\\#\\(";

bool HasAt(const XString& text, uint32_t index, std::u16string_view what) {
    // Testing index <= length first keeps the unsigned subtraction from wrapping, and a match that
    // would run past the end gives false.
    return index <= text.length() && text.length() - index >= what.size() &&
           text.view().substr(index, what.size()) == what;
}

char16_t FoldCase(char16_t c) {
    // Only A-Z are folded; every other character must match exactly.
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        if (FoldCase(text[i]) != FoldCase(start[i])) return false;
    }
    return true;
}

// The keyword of the prefix at index: the text between the marker and the first '('.
std::u16string_view Keyword(const XString& name, uint32_t index) {
    uint32_t open = name.Find(u'(', index + 4);
    // When no '(' follows, the count is huge and substr takes the rest of the name.
    return name.view().substr(index + 4, open - (index + 4));
}

}  // namespace

uint32_t PathKind(const XString& name, uint32_t index) {
    if (index > name.length() || name.length() - index < 5) return 0;
    // The third character is not checked, so both "\\.\" and "\\?\" pass.
    if (name[index] != u'\\' || name[index + 1] != u'\\' || name[index + 3] != u'\\') return 0;
    uint32_t length = name.length() - index;
    // The lengths count from index to the end of the name. "\\.\PhysicalDrive0" is 18 characters
    // and "\\.\C:" is 6. 48 is "\\?\Volume{" plus 36 GUID characters and "}", with no trailing
    // backslash.
    if (length > 17 && HasAt(name, index + 4, u"PhysicalDrive")) return 1;
    if (length == 6 && name[index + 5] == u':') return 2;
    if (length == 48 && HasAt(name, index + 4, u"Volume{")) return 3;
    return 0;
}

bool IsDevicePath(const XString& name) {
    return PathKind(name, 0) != 0 || name.StartsWith(u"/dev/");
}

uint32_t PrefixLength(const XString& name, uint32_t index, bool single) {
    uint32_t total = 0;
    do {
        if (!HasAt(name, index, kPrefixMarker)) break;
        uint32_t open = name.Find(u'(', index + 4);
        if (open == XString::npos) break;
        uint32_t close = name.Find(u')', open + 1);
        // A ')' preceded by a backslash is skipped, and the search continues after it.
        while (close != XString::npos && name[close - 1] == u'\\')
            close = name.Find(u')', close + 1);
        if (close == XString::npos) break;
        // Example: "\\#\(0,10)x" at 0 has '(' at 4 and ')' at 9, so it adds 10. A later non-prefix
        // ends the run and keeps the total so far.
        total += close + 1 - index;
        index = close + 1;
    } while (!single);
    return total;
}

uint32_t ParseRangePrefix(const XString& name, uint64_t* start, uint64_t* trim, uint32_t index) {
    if (index > name.length() || name.length() - index < 6 || !HasAt(name, index, kWindowMarker))
        return 0;
    uint32_t argsStart = index + 5;
    uint32_t close = name.Find(u')', argsStart);
    if (close == XString::npos) return 0;
    XStringList parts;
    parts.Slice(name, u',', false, argsStart, close - argsStart);
    // A missing argument reads as 0.
    auto number = [&parts](uint32_t i) {
        const XString* part = parts.At(i);
        return part != nullptr ? XString::ParseInteger(part->c_str(), part->length()) : 0;
    };
    if (start != nullptr) *start = number(0);
    if (trim != nullptr) *trim = number(1);
    // The position after ')' is never 0, so 0 can mean "no window here".
    return close + 1;
}

XString PathWithoutPrefixes(const XString& name) {
    return name.Substr(PrefixLength(name, 0, false));
}

bool IsPromptPrefix(const XString& name, uint32_t index) {
    return StartsWithIgnoringCase(Keyword(name, index), u"ofd");
}

uint32_t FindPromptPrefix(const XString& name) {
    uint32_t pos = 0;
    // The scan stops at the first place that is not a prefix, so an ofd prefix after the path is
    // never found.
    while (uint32_t length = PrefixLength(name, pos, true)) {
        if (IsPromptPrefix(name, pos)) return pos;
        pos += length;
    }
    return XString::npos;
}

bool NamesEqualIgnoringCase(const XString& a, const XString& b) {
    // Checking equal lengths first makes the prefix comparison cover both whole names.
    return a.length() == b.length() && StartsWithIgnoringCase(a.view(), b.view());
}
