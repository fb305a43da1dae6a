// Lookups and edits of the registry file image, and the data encodings of
// the value types the program uses.
#include "platform/settings/RegDocument.h"

#include <algorithm>
#include <utility>

namespace settings {

namespace {

// Only a to z are folded; every other character, accented letters included, compares exactly.
char16_t FoldAscii(char16_t c) {
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// True when `path` is `ancestor` itself or lies below it.
bool IsAtOrBelow(std::u16string_view path, std::u16string_view ancestor) {
    if (path.size() < ancestor.size()) return false;
    if (!SameRegName(path.substr(0, ancestor.size()), ancestor)) return false;
    // The character after the prefix must be a separator: "HKCU\Soft" matches "HKCU\Soft\A" but
    // not "HKCU\Software".
    return path.size() == ancestor.size() || path[ancestor.size()] == u'\\';
}

}  // namespace

bool SameRegName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char16_t x, char16_t y) { return FoldAscii(x) == FoldAscii(y); });
}

std::u16string FoldRegName(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = FoldAscii(c);
    return folded;
}

const RegValue* RegKey::FindValue(std::u16string_view name) const {
    for (const RegValue& v : values) {
        // The search is linear and compares names case-folded; the first match wins.
        if (SameRegName(v.name, name)) return &v;
    }
    return nullptr;
}

void RegKey::SetValue(RegValue value) {
    for (RegValue& v : values) {
        // The stored name is kept, so setting "Size" over an existing "size" leaves the name
        // "size".
        if (SameRegName(v.name, value.name)) {
            v.type = value.type;
            v.data = std::move(value.data);
            return;
        }
    }
    values.push_back(std::move(value));
}

bool RegKey::RemoveValue(std::u16string_view name) {
    auto it = std::find_if(values.begin(), values.end(),
                           [&](const RegValue& v) { return SameRegName(v.name, name); });
    // When several values match, only the first one is removed.
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

const RegKey* RegDocument::FindKey(std::u16string_view path) const {
    for (const RegKey& k : keys_) {
        if (SameRegName(k.path, path)) return &k;
    }
    return nullptr;
}

RegKey* RegDocument::FindKey(std::u16string_view path) {
    // The non-const lookup reuses the const one; because *this is not const here, the caller may
    // change the key that is returned.
    return const_cast<RegKey*>(std::as_const(*this).FindKey(path));
}

RegKey& RegDocument::EnsureKey(std::u16string_view path) {
    if (RegKey* k = FindKey(path)) return *k;
    // The returned reference points into keys_, and adding another key can invalidate it.
    keys_.push_back(RegKey{std::u16string(path), {}});
    return keys_.back();
}

bool RegDocument::KeyExists(std::u16string_view path) const {
    // A key exists when any listed key is that key or lies below it, so "A" exists when only "A\B"
    // is listed.
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const RegKey& k) { return IsAtOrBelow(k.path, path); });
}

bool RegDocument::RemoveKeyTree(std::u16string_view path) {
    size_t before = keys_.size();
    // The remaining keys keep their order.
    std::erase_if(keys_, [&](const RegKey& k) { return IsAtOrBelow(k.path, path); });
    return keys_.size() != before;
}

std::u16string JoinKeyPath(std::u16string_view base, std::u16string_view sub) {
    std::u16string path;
    if (!sub.empty() && sub.front() == u'\\') {
        // A leading separator restarts from the root: base "HKCU\Software" with "\Other" gives
        // "HKCU\Other". When base has no separator, all of it is taken as the root.
        path = base.substr(0, base.find(u'\\'));
    } else {
        // Otherwise sub goes below base: "HKCU\Software" with "A" gives "HKCU\Software\A".
        path = base;
        path += u'\\';
    }
    path += sub;
    // Every component after the root must have a name.
    size_t start = path.find(u'\\');
    while (start != std::u16string::npos) {
        size_t next = path.find(u'\\', start + 1);
        size_t end = next == std::u16string::npos ? path.size() : next;
        // Two separators in a row, or one at the end, make an empty component. An empty sub ends
        // the path with a separator, so the result is empty.
        if (end == start + 1) return {};
        start = next;
    }
    return path;
}

std::vector<uint8_t> EncodeRegString(std::u16string_view text) {
    std::vector<uint8_t> data;
    data.reserve(text.size() * 2 + 2);
    for (char16_t c : text) {
        // The low byte comes first: "Hi" encodes as 48 00 69 00 00 00.
        data.push_back(static_cast<uint8_t>(c & 0xFF));
        data.push_back(static_cast<uint8_t>(c >> 8));
    }
    data.push_back(0);
    data.push_back(0);
    return data;
}

std::u16string DecodeRegString(const std::vector<uint8_t>& data) {
    std::u16string text;
    // The test i + 1 < size stops before an odd last byte; decoding also ends at the first NUL
    // unit, or at the end of the data when there is none.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

std::vector<uint8_t> EncodeRegDword(uint32_t value) {
    // Little-endian: 0x12345678 becomes 78 56 34 12.
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

std::optional<uint32_t> DecodeRegDword(const RegValue& value) {
    // Any other type or length gives nothing, even a REG_QWORD that holds a small number.
    if (value.type != kRegDword || value.data.size() != 4) return std::nullopt;
    const std::vector<uint8_t>& d = value.data;
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

}  // namespace settings
