/*
 * Exercises XString, a char16_t string value, through gtest cases: building, searching and
 * comparing, bounds errors, copy independence, printf-style formatting with mismatched arguments,
 * decoding bytes from code pages, integer parsing, path trimming and the round trip of OS file
 * names. Most format and conversion cases compute their result while the case array is
 * initialised, then compare through UTF-8, so each row is one call and one expected text. Path
 * cases pass the separator and drive-root rule explicitly, and a platform block checks the
 * defaults.
 */
#include "foundation/XString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives a std::string so the loops compare narrow text, which gtest prints readably when a row
// fails; both sides of each check go through the same conversion.
std::string Utf8(const XString& s) {
    return s.ToUtf8();
}

}  // namespace

// Traces one string through edits: "abc" grows by "de", 'f' and the first char of "gh" (the count
// 1 limits the copy) to "abcdefg", seven chars. Substr(5, npos) takes the rest, "fg"; Substr(7) at
// the exact end is empty, not an error.
TEST(XStringValue, BuildsAppendsAndCompares) {
    XString s(u"abc");
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(s.c_str()[3], u'\0');
    s += u"de";
    s += u'f';
    s.Append(XString(u"gh", 1));
    EXPECT_EQ(s, u"abcdefg");
    EXPECT_EQ(u"x" + s + u'!', XString(u"xabcdefg!"));
    EXPECT_EQ(XString(u'-', 3), u"---");
    EXPECT_EQ(s.Substr(2, 3), u"cde");
    EXPECT_EQ(s.Substr(5, XString::npos), u"fg");
    EXPECT_EQ(s.Substr(7), u"");
    EXPECT_EQ(s.Find(u'd'), 3u);
    EXPECT_EQ(s.Find(XString(u"ef")), 4u);
    EXPECT_EQ(s.Find(u'z'), XString::npos);
    // A start position past the end makes Find report npos instead of throwing, unlike Substr and
    // at below.
    EXPECT_EQ(s.Find(XString(u"a"), 99), XString::npos);
    // RFind returns the last match: in "a/b/c" the slashes sit at 1 and 3, so 3.
    EXPECT_EQ(XString(u"a/b/c").RFind(u'/'), 3u);
    EXPECT_EQ(s.RFind(u'z'), XString::npos);
    EXPECT_LT(XString(u"ab"), XString(u"b"));
    EXPECT_LT(XString(u"ab").Compare(XString(u"b")), 0);
    // Compares only the two chars from position 1, "bc", against the argument.
    EXPECT_EQ(s.Compare(1, 2, XString(u"bc")), 0);
    s.Resize(2);
    EXPECT_EQ(s, u"ab");
    s.Clear();
    EXPECT_TRUE(s.empty());
    // Clear still leaves a terminating NUL readable through c_str.
    EXPECT_EQ(s.c_str()[0], u'\0');
}

// A position equal to the length is allowed for Substr and yields empty; one past it throws
// std::out_of_range. at needs an index below the length, so at(3) on three chars throws.
TEST(XStringValue, PositionsBeyondTheEndThrow) {
    const XString s(u"abc");
    EXPECT_THROW(s.Substr(4), std::out_of_range);
    EXPECT_THROW(s.at(3), std::out_of_range);
    EXPECT_THROW(s.Compare(4, 1, s), std::out_of_range);
    EXPECT_NO_THROW(s.Substr(3));
}

// Writing through b's operator[] must leave a untouched, so copies never share characters the
// other can change.
TEST(XStringValue, CopiesAreIndependent) {
    XString a(u"one");
    XString b = a;
    b[0] = u'O';
    EXPECT_EQ(a, u"one");
    EXPECT_EQ(b, u"One");
    XString c = std::move(b);
    EXPECT_EQ(c, u"One");
}

TEST(XStringFormat, Conversions) {
    const char16_t* nullText = nullptr;
    struct Case {
        XString got;
        const char16_t* want;
    };
    // Each row follows a C printf rule: %u of -1 reads the 32-bit pattern 4294967295 and %d of
    // 0xFFFFFFFFu reads -1; %hhu keeps the low eight bits of 257, giving 1; %.0llu prints nothing
    // for zero; %*d takes width 4 from the list, giving "   7". %s accepts XString, char16_t
    // pointers, string views and narrow UTF-8 text, and prints a null pointer as "(null)".
    const Case cases[] = {
        {XString::Formatted(u"%d|%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42, 42),
         u"42|   42|42   |00042|+42| 42"},
        {XString::Formatted(u"%u %d", -1, 0xFFFFFFFFu), u"4294967295 -1"},
        {XString::Formatted(u"%llu %lld", UINT64_MAX, INT64_MIN),
         u"18446744073709551615 -9223372036854775808"},
        {XString::Formatted(u"[%.0llu][%.0llu]", uint64_t{0}, uint64_t{7}), u"[][7]"},
        {XString::Formatted(u"%x %X %#x %o", 255, 255, 255, 8), u"ff FF 0xff 10"},
        {XString::Formatted(u"%hhu %hd", 257, 65535), u"1 -1"},
        {XString::Formatted(u"%I64u %Lu", uint64_t{1} << 40, uint64_t{5}), u"1099511627776 5"},
        {XString::Formatted(u"%*d|%-*d|%.*s", 4, 7, 3, 7, 2, u"abcdef"), u"   7|7  |ab"},
        {XString::Formatted(u"%s,%s,%s", XString(u"x"), u"y", std::u16string_view(u"z")), u"x,y,z"},
        {XString::Formatted(u"[%4s][%-4s][%.1s]", u"ab", u"ab", u"ab"), u"[  ab][ab  ][a]"},
        {XString::Formatted(u"%s", nullText), u"(null)"},
        {XString::Formatted(u"%s", "caf\xC3\xA9"), u"caf\u00E9"},
        {XString::Formatted(u"%c%c%3c", u'A', u'\u00E9', u'z'), u"A\u00E9  z"},
        {XString::Formatted(u"%.2f %g %e", 3.14159, 0.5, 1000.0), u"3.14 0.5 1.000000e+03"},
        {XString::Formatted(u"100%%"), u"100%"},
        {XString::Formatted(u"%d%%%s", 5, u"!"), u"5%!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.got), Utf8(XString(c.want)));
}

// A conversion never reads an argument of the wrong type: it is written as
// "%!" and its letter, and the following conversions keep their arguments.
TEST(XStringFormat, MismatchedOrMissingArgumentsAreMarked) {
    struct Case {
        XString got;
        const char16_t* want;
    };
    // Extra arguments are ignored, as the "1" row shows; unknown letters such as %y and %n and a
    // lone trailing % are copied as text rather than marked. A width taken from a non-integer
    // argument marks the whole conversion.
    const Case cases[] = {
        {XString::Formatted(u"%d|%s", u"text", u"ok"), u"%!d|ok"},
        {XString::Formatted(u"%s|%d", 42, 7), u"%!s|7"},
        {XString::Formatted(u"%f", 3), u"%!f"},
        {XString::Formatted(u"%d %d", 1), u"1 %!d"},
        {XString::Formatted(u"%*d", u"w", 5), u"%!d"},
        {XString::Formatted(u"%c", 1.5), u"%!c"},
        {XString::Formatted(u"%d", 1, 2, 3), u"1"},
        {XString::Formatted(u"%y %n %", 1), u"%y %n %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.got), Utf8(XString(c.want)));
}

// Lengths on each side of 128 and a far longer one check the result is never cut short, with or
// without surrounding text (n + 2 counts the angle brackets).
TEST(XStringFormat, LongResultsAreComplete) {
    for (uint32_t n : {126u, 127u, 128u, 129u, 5000u}) {
        const XString text(u'a', n);
        XString s;
        s.Format(u"%s", text);
        EXPECT_EQ(s, text) << n;
        s.Format(u"<%s>", text);
        EXPECT_EQ(s.length(), n + 2) << n;
    }
    XString padded;
    padded.Format(u"%999999999d", 1);  // width is limited, not honoured into gigabytes
    EXPECT_EQ(padded.length(), 4096u);
}

// An empty or null format uses the string's own text as the format: "a%%b" becomes "a%b" and "%d
// items" with 3 becomes "3 items". Passing the string itself as an argument still formats its old
// value, giving "me and me".
TEST(XStringFormat, EmptyFormatUsesOwnText) {
    XString s(u"a%%b");
    s.Format(u"");
    EXPECT_EQ(s, u"a%b");
    XString t(u"%d items");
    t.Format(nullptr, 3);
    EXPECT_EQ(t, u"3 items");
    XString self(u"me");
    self.Format(u"%s and %s", self, self);
    EXPECT_EQ(self, u"me and me");
}

// An empty result is a result: the old text must not survive it.
TEST(XStringFormat, EmptyResultEmptiesTheString) {
    XString s(u"stale");
    s.Format(u"%s", u"");
    EXPECT_TRUE(s.empty());
}

TEST(XStringFromBytes, CodePages) {
    struct Case {
        std::vector<uint8_t> bytes;
        uint32_t codePage;
        const char16_t* want;
    };
    // Each row starts from "previous", so a short or empty result proves the old text is replaced,
    // not merged. A zero byte ends the text in the single-byte row ("A"), while codes 1200 and
    // 1201 take byte pairs in opposite orders to give "AB"; the invalid byte in the 65001 row
    // becomes U+FFFD and an unknown code page gives an empty string.
    const Case cases[] = {
        {{'A', 0, 'B'}, 1252, u"A"},
        {{'A', 0, 'B', 0}, 1200, u"AB"},
        {{0, 'A', 0, 'B'}, 1201, u"AB"},
        {{'A', 0, 'B'}, 1200, u"A"},  // the odd byte is dropped
        {{0x80, 0xE9}, 1252, u"\u20AC\u00E9"},
        {{0xE9}, 850, u"\u00DA"},
        {{0x82, 0xA0}, 932, u"\u3042"},
        {{0xC3, 0xA9, 'x'}, 65001, u"\u00E9x"},
        {{0xC3, 0xA9}, 0, u"\u00E9"},
        {{'a', 0xFF, 'b'}, 65001, u"a\uFFFDb"},
        {{'a', 'b'}, 12345, u""},  // unknown code page
    };
    for (const Case& c : cases) {
        XString s(u"previous");
        s.FromBytes(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), c.codePage);
        EXPECT_EQ(Utf8(s), Utf8(XString(c.want))) << c.codePage;
    }
    XString s(u"previous");
    // A null pointer with a nonzero length, and a zero length with real bytes, both empty the
    // string; FromBytes returns the string, so the check chains on it.
    EXPECT_TRUE(s.FromBytes(nullptr, 4, 1252).empty());
    s = u"previous";
    EXPECT_TRUE(s.FromBytes("abc", 0, 1252).empty());
}

TEST(XStringParseInteger, Notations) {
    struct Case {
        const char16_t* text;
        uint32_t length;
        uint64_t want;
    };
    // A length of 0 reads up to the NUL, and leading spaces are skipped. A 0x, 0X or x prefix or a
    // trailing h within the length makes the digits hexadecimal; otherwise parsing is decimal and
    // stops at the first non-digit, so "12ab" is 12. "-5" yields the two's complement of 5, any
    // value above UINT64_MAX saturates to it, and text without digits gives 0.
    const Case cases[] = {
        {u"  42", 0, 42},
        {u"  42", 4, 42},
        {u"0xff", 0, 255},
        {u"0XfF", 0, 255},
        {u"xFF", 0, 255},
        {u"ffh", 0, 255},
        {u"ffh", 3, 255},
        {u"10h", 2, 10},    // the 'h' lies outside the length: decimal
        {u"ffh", 50, 255},  // a length past the text ends at its NUL
        {u"10z", 0, 10},
        {u"12ab", 0, 12},
        {u"-5", 0, ~uint64_t{5} + 1},
        {u"+7", 0, 7},
        {u"", 0, 0},
        {u"abc", 0, 0},
        {u"0x", 0, 0},
        {u"18446744073709551615", 0, UINT64_MAX},
        {u"18446744073709551616", 0, UINT64_MAX},
        {u"1234567890123456789012345", 0, UINT64_MAX},
        {u"fffffffffffffffffh", 0, UINT64_MAX},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XString::ParseInteger(c.text, c.length), c.want) << Utf8(XString(c.text));
    }
    // A null pointer gives 0.
    EXPECT_EQ(XString::ParseInteger(nullptr), 0u);
}

TEST(XStringPath, RemoveFileName) {
    struct Case {
        const char16_t* path;
        char16_t separator;
        bool driveRoots;
        const char16_t* want;
    };
    // The name after the last separator goes, with the separators before it, but a leading root
    // stays: "/file.vob" keeps "/" and "//file" keeps one "/". A path without a separator is left
    // whole. With drive roots on, "C:\\file.vob" keeps "C:\\"; with them off, "C:/file" falls back
    // to "C:".
    const Case cases[] = {
        {u"/dir/file.vob", u'/', false, u"/dir"},
        {u"/file.vob", u'/', false, u"/"},
        {u"/dir/", u'/', false, u"/dir"},
        {u"//file", u'/', false, u"/"},
        {u"file", u'/', false, u"file"},
        {u"a//b", u'/', false, u"a"},
        {u"C:/file", u'/', false, u"C:"},
        {u"", u'/', false, u""},
        // Windows paths keep their drive root.
        {u"C:\\dir\\file.vob", u'\\', true, u"C:\\dir"},
        {u"C:\\file.vob", u'\\', true, u"C:\\"},
        {u"C:\\\\file.vob", u'\\', true, u"C:\\"},
        {u"C:\\dir\\", u'\\', true, u"C:\\dir"},
        {u"\\file", u'\\', true, u"\\"},
        {u"file", u'\\', true, u"file"},
        {u"a\\\\b", u'\\', true, u"a"},
    };
    for (const Case& c : cases) {
        XString s(c.path);
        s.RemoveFileName(c.separator, c.driveRoots);
        EXPECT_EQ(Utf8(s), Utf8(XString(c.want))) << Utf8(XString(c.path));
    }
#ifdef _WIN32
    // The default arguments use the platform's separator and drive-root rule, and the call returns
    // the string so it compares directly.
    XString platform(u"D:\\VIDEO_TS\\VTS_01_1.VOB");
    EXPECT_EQ(platform.RemoveFileName(), u"D:\\VIDEO_TS");
#else
    XString platform(u"/media/dvd/VIDEO_TS/VTS_01_1.VOB");
    EXPECT_EQ(platform.RemoveFileName(), u"/media/dvd/VIDEO_TS");
#endif
}

TEST(XStringPath, FileName) {
    struct Case {
        const char16_t* path;
        char16_t separator;
        const char16_t* want;
    };
    // FileName returns what follows the last separator: the whole path when there is none, and
    // empty when the path ends with one.
    const Case cases[] = {
        {u"/dir/x.vob", u'/', u"x.vob"},      {u"x.vob", u'/', u"x.vob"}, {u"/dir/", u'/', u""},
        {u"C:\\dir\\x.vob", u'\\', u"x.vob"}, {u"C:\\dir\\", u'\\', u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XString(c.path).FileName(c.separator), c.want) << Utf8(XString(c.path));
    }
#ifdef _WIN32
    EXPECT_EQ(XString(u"C:\\a\\b.mpg").FileName(), u"b.mpg");
#else
    EXPECT_EQ(XString(u"/a/b.mpg").FileName(), u"b.mpg");
#endif
}

// Linux names are byte strings: whatever the bytes, the name must come back.
TEST(XStringOsName, AnyByteStringRoundTrips) {
    // The names mix valid UTF-8, lone bytes, cut sequences, encoded surrogates, overlong and
    // out-of-range forms, and bytes that already look like an escape; each must come back byte for
    // byte.
    const std::string names[] = {
        "plain.vob",
        "caf\xC3\xA9.vob",
        "emoji\xF0\x9F\x98\x80",
        "latin1-\xE9t\xE9",
        "\xFF\xFE",
        "cut\xC3",
        "surrogate\xED\xA0\x80",
        "overlong\xC0\x80",
        "too-high\xF4\x90\x80\x80",
        "stray\x80\xBF",
        std::string("\xED\xB2\x80 escaped-looking"),
    };
    for (const std::string& name : names) {
        EXPECT_EQ(XString::FromOsName(name).ToOsName(), name);
    }
    EXPECT_EQ(XString::FromOsName("caf\xC3\xA9"), u"caf\u00E9");
    // A byte that is not valid UTF-8, here 0xFF, becomes the code unit 0xDCFF, which ToOsName
    // turns back into the same byte.
    EXPECT_EQ(XString::FromOsName("a\xFF"), u"a\xDCFF");
    // A four-byte UTF-8 sequence decodes to one character outside the 16-bit range, stored as a
    // surrogate pair.
    EXPECT_EQ(XString::FromOsName("\xF0\x9F\x98\x80"), u"\U0001F600");
    // Lone surrogates that no name produced have no UTF-8 form: U+FFFD.
    EXPECT_EQ(XString(u"a\xD800"
                      u"b")
                  .ToOsName(),
              "a\xEF\xBF\xBD"
              "b");
}
