// Value operations, integer parsing and path helpers of XString.
#include "foundation/XString.h"

#include <stdexcept>

#include "platform/os/PathRules.h"

namespace {

// Lengths are 32-bit and all ones means npos, so a string stays below that.
void CheckLength(size_t length) {
    // npos is all ones, so the longest allowed string has 0xFFFFFFFE units.
    if (length >= XString::npos) throw std::length_error("XString longer than 32 bits");
}

uint32_t ClampCount(uint32_t length, uint32_t pos, uint32_t count) {
    // Assumes pos <= length, which every caller checks first; for example, length 10, pos 4 and
    // count npos give 6.
    return count > length - pos ? length - pos : count;
}

}  // namespace

XString::XString(const char16_t* text) {
    // A null text leaves the string empty.
    if (text) operator=(text);
}

XString::XString(const char16_t* text, uint32_t length) {
    Assign(text, length);
}

XString::XString(char16_t ch, uint32_t count) {
    CheckLength(count);
    text_.assign(count, ch);
}

XString::XString(std::u16string_view text) {
    CheckLength(text.size());
    text_.assign(text);
}

XString& XString::operator=(const char16_t* text) {
    if (!text) {
        text_.clear();
        return *this;
    }
    return Assign(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
}

char16_t XString::at(uint32_t index) const {
    if (index >= length()) throw std::out_of_range("XString::at");
    return text_[index];
}

char16_t& XString::at(uint32_t index) {
    if (index >= length()) throw std::out_of_range("XString::at");
    return text_[index];
}

XString& XString::Assign(const char16_t* text, uint32_t length) {
    CheckLength(length);
    // The length is checked before the null test, so a null text with an oversized length still
    // throws.
    if (!text || length == 0) {
        text_.clear();
        return *this;
    }
    text_.assign(text, length);
    return *this;
}

XString& XString::Append(const XString& other) {
    return Append(other.data(), other.length());
}

XString& XString::Append(const char16_t* text, uint32_t length) {
    if (!text || length == 0) return *this;
    // The sum is taken in size_t so that two 32-bit lengths cannot wrap before the check.
    CheckLength(size_t{this->length()} + length);
    text_.append(text, length);
    return *this;
}

XString& XString::Append(char16_t ch) {
    CheckLength(size_t{length()} + 1);
    text_.push_back(ch);
    return *this;
}

XString& XString::operator+=(const char16_t* text) {
    if (!text) return *this;
    return Append(text, static_cast<uint32_t>(std::char_traits<char16_t>::length(text)));
}

XString& XString::Insert(uint32_t pos, const XString& other) {
    if (pos > length()) throw std::out_of_range("XString::Insert");
    CheckLength(size_t{length()} + other.length());
    text_.insert(pos, other.text_);
    return *this;
}

XString& XString::Erase(uint32_t pos, uint32_t count) {
    if (pos > length()) throw std::out_of_range("XString::Erase");
    // A count past the end erases up to the end.
    text_.erase(pos, ClampCount(length(), pos, count));
    return *this;
}

XString XString::Substr(uint32_t pos, uint32_t count) const {
    if (pos > length()) throw std::out_of_range("XString::Substr");
    return XString(data() + pos, ClampCount(length(), pos, count));
}

uint32_t XString::Find(char16_t ch, uint32_t from) const {
    size_t at = text_.find(ch, from);
    return at == std::u16string::npos ? npos : static_cast<uint32_t>(at);
}

uint32_t XString::Find(const XString& needle, uint32_t from) const {
    // A start past the end never matches, not even with an empty needle.
    if (from > length()) return npos;
    size_t at = text_.find(needle.text_, from);
    return at == std::u16string::npos ? npos : static_cast<uint32_t>(at);
}

uint32_t XString::RFind(char16_t ch, uint32_t before) const {
    // The search includes the position before itself: u"a/b/c" with before 3 finds 3, while npos
    // searches the whole string.
    size_t at = text_.rfind(ch, before == npos ? std::u16string::npos : size_t{before});
    return at == std::u16string::npos ? npos : static_cast<uint32_t>(at);
}

bool XString::StartsWith(std::u16string_view prefix) const {
    return view().starts_with(prefix);
}

bool XString::EndsWith(std::u16string_view suffix) const {
    return view().ends_with(suffix);
}

int XString::Compare(const XString& other) const {
    return text_.compare(other.text_);
}

int XString::Compare(uint32_t pos, uint32_t count, const XString& other) const {
    if (pos > length()) throw std::out_of_range("XString::Compare");
    return view().substr(pos, ClampCount(length(), pos, count)).compare(other.view());
}

void XString::Resize(uint32_t length, char16_t fill) {
    CheckLength(length);
    text_.resize(length, fill);
}

void XString::Reserve(uint32_t capacity) {
    CheckLength(capacity);
    text_.reserve(capacity);
}

XString operator+(const XString& a, const XString& b) {
    return XString(a).Append(b);
}
XString operator+(const XString& a, const char16_t* b) {
    return XString(a) += b;
}
XString operator+(const char16_t* a, const XString& b) {
    return XString(a).Append(b);
}
XString operator+(const XString& a, char16_t b) {
    return XString(a).Append(b);
}
XString operator+(char16_t a, const XString& b) {
    return XString(a, 1).Append(b);
}

uint64_t XString::ParseInteger(const char16_t* text, uint32_t length) {
    if (!text) return 0;
    const char16_t* p = text;
    // Only spaces are skipped; a nonzero length shrinks with each skipped unit so that it keeps
    // counting from p, while a length of 0 stays 0.
    while (*p == u' ') {
        ++p;
        if (length) --length;
    }
    bool minus = false;
    if (*p == u'+' || *p == u'-') {
        minus = *p == u'-';
        ++p;
        if (length) --length;
    }
    unsigned base = 10;
    // The prefixes do not adjust length, because only the trailing-h test in the other branch
    // reads it.
    if (p[0] == u'0' && (p[1] == u'x' || p[1] == u'X')) {
        base = 16;
        p += 2;
    } else if (*p == u'x' || *p == u'X') {
        base = 16;
        ++p;
    } else {
        // A trailing lower-case 'h' marks hex. The length counts from where
        // the sign and blanks ended, so the last unit is the same either way.
        // A length past the NUL would point outside the text: the NUL ends it.
        size_t len = std::char_traits<char16_t>::length(p);
        // For example, u"12h" with length 0 reads as hex 0x12 = 18, but with length 2 the last
        // unit is '2' and the result is decimal 12.
        if (length != 0 && length < len) len = length;
        if (len > 0 && p[len - 1] == u'h') base = 16;
    }
    uint64_t value = 0;
    bool overflow = false;
    for (;; ++p) {
        unsigned digit;
        char16_t c = *p;
        if (c >= u'0' && c <= u'9') {
            digit = c - u'0';
        } else if (base == 16 && c >= u'a' && c <= u'f') {
            digit = c - u'a' + 10;
        } else if (base == 16 && c >= u'A' && c <= u'F') {
            digit = c - u'A' + 10;
        } else {
            break;
        }
        if (digit >= base) break;
        // After an overflow the remaining digits are still consumed, but the value stays all ones.
        if (overflow) continue;
        // Tests value * base + digit > UINT64_MAX without overflowing: in base 10,
        // 1844674407370955161 with digit 6 exceeds (UINT64_MAX - 6) / 10 = 1844674407370955160.
        if (value > (UINT64_MAX - digit) / base) {
            overflow = true;
            value = UINT64_MAX;
        } else {
            value = value * base + digit;
        }
    }
    // Negation in unsigned arithmetic, so "-5" yields 0xFFFFFFFFFFFFFFFB.
    return minus ? ~value + 1 : value;
}

XString XString::FileName() const {
    return FileName(os::kPathSeparator);
}

XString XString::FileName(char16_t separator) const {
    uint32_t last = RFind(separator);
    // With no separator the whole string is the file name; a trailing separator gives an empty
    // one.
    if (last == npos) return *this;
    return Substr(last + 1);
}

XString& XString::RemoveFileName() {
    return RemoveFileName(os::kPathSeparator, os::kDriveRoots);
}

XString& XString::RemoveFileName(char16_t separator, bool driveRoots) {
    uint32_t last = RFind(separator);
    if (last == npos) return *this;
    uint32_t runStart = last;
    // Backs over a run of separators so that u"a//b" becomes u"a", not u"a/".
    while (runStart > 0 && text_[runStart - 1] == separator)
        --runStart;
    // When the run reaches the start, one separator is kept as the root, so "/x" and "//x" both
    // become "/".
    if (runStart == 0) {
        text_.resize(1);
    } else if (driveRoots && runStart == 2 && text_[1] == u':') {
        text_.resize(3);
    } else {
        text_.resize(runStart);
    }
    return *this;
}
