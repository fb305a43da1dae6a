// Conversions between XString and byte text: Windows code pages, UTF-8 and
// the operating system's file names.
#include <cstring>

#include "foundation/XString.h"
#include "platform/os/CodePage.h"

namespace {

// Substituted for bytes that do not decode when escaping is off, and written by ToOsName for lone
// surrogates outside the escape range.
constexpr char16_t kReplacement = u'\uFFFD';
constexpr char16_t kEscapeBase = 0xDC00;  // a stray byte b becomes U+DC00 + b (b >= 0x80)

// Length of the valid UTF-8 sequence at p (1..4) and its code point, or 0
// when the bytes there are not a valid, shortest-form sequence.
size_t DecodeUtf8(const unsigned char* p, size_t left, char32_t& cp) {
    unsigned char b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    size_t n;
    char32_t min;
    // Lead bytes 0xC0 and 0xC1 are rejected because they could only begin overlong two-byte forms,
    // and 0xF5..0xFF would exceed U+10FFFF; other overlong forms are caught by the range check
    // below.
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2, cp = b & 0x1F, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3, cp = b & 0x0F, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as invalid, so only its lead byte is
    // replaced or escaped and decoding resumes at the next byte.
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (p[i] & 0x3F);
    }
    // E0 80 80 decodes to 0, below min 0x800, so the overlong form is rejected; ED A0 80 decodes
    // to 0xD800 and is rejected as a surrogate, so real UTF-8 never yields U+DC80..U+DCFF and
    // escaped bytes stay distinguishable.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // Example: U+1F600 leaves 0xF600, giving high half 0xD800 + 0x3D = 0xD83D and low half
        // 0xDC00 + 0x200 = 0xDE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// `escape`: stray bytes become U+DC80..U+DCFF (lossless) instead of U+FFFD.
std::u16string Utf8ToUtf16(const unsigned char* p, size_t count, bool escape) {
    std::u16string out;
    // Each input byte yields at most one UTF-16 unit, since a four-byte sequence gives only two,
    // so count units is an upper bound.
    out.reserve(count);
    size_t i = 0;
    while (i < count) {
        char32_t cp;
        size_t n = DecodeUtf8(p + i, count - i, cp);
        if (n == 0) {
            // Only the first byte of a bad sequence is consumed, and the rest get their own
            // attempt; an escaped byte is always at least 0x80 because bytes below that always
            // decode.
            out.push_back(escape ? static_cast<char16_t>(kEscapeBase + p[i]) : kReplacement);
            ++i;
        } else {
            AppendCodePoint(out, cp);
            i += n;
        }
    }
    return out;
}

// Encodes cp in one to four bytes chosen by range; ToOsName never passes it a surrogate.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | cp >> 6));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | cp >> 12));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | cp >> 18));
        out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

XString& XString::FromBytes(const void* bytes, uint32_t count, uint32_t codePage) {
    if (!bytes || count == 0) {
        Clear();
        return *this;
    }
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::u16string text;
    // 1200 is little-endian and 1201 big-endian UTF-16, so bytes 41 00 read as 1200 give U+0041;
    // an odd last byte is dropped, and NULs are kept in this path.
    if (codePage == 1200 || codePage == 1201) {
        bool bigEndian = codePage == 1201;
        text.resize(count / 2);
        for (uint32_t i = 0; i < count / 2; ++i) {
            unsigned first = p[2 * i], second = p[2 * i + 1];
            text[i] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
        }
        return *this = XString(text);
    }
    // Code page 0 is read as UTF-8, like 65001, with undecodable bytes becoming U+FFFD rather than
    // escapes.
    if (codePage == 0 || codePage == 65001) {
        text = Utf8ToUtf16(p, count, false);
    } else if (!os::DecodeCodePage(p, count, codePage, text)) {
        // A failed code-page decode leaves an empty string, not partial text.
        text.clear();
    }
    // Decoded text ends at its first NUL.
    size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    return *this = XString(text);
}

// Escaping keeps every byte sequence recoverable: ToOsName writes each U+DC80..U+DCFF unit back as
// its original byte.
XString XString::FromOsName(std::string_view bytes) {
    return XString(
        Utf8ToUtf16(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true));
}

std::string XString::ToOsName() const {
    std::string out;
    out.reserve(length());
    const std::u16string_view text = view();
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A valid surrogate pair becomes one code point and four UTF-8 bytes; FromOsName only
        // produces high surrogates as the first half of a pair, so an escaped byte is never taken
        // as a low half here.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= kEscapeBase + 0x80 && c <= kEscapeBase + 0xFF) {
            out.push_back(static_cast<char>(c - kEscapeBase));  // a stray byte of a name
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            AppendUtf8(out, kReplacement);  // other lone surrogates have no UTF-8 form
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}
