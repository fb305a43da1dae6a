// The registry file's text: what is written reads back the same, files the
// registry editor exports are read, and every unreadable line is reported
// while the rest of the file still counts.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/settings/RegText.h"

using namespace settings;

namespace {

// The full path with its root, as FindKey and EnsureKey take it.
constexpr char16_t kKey[] = u"HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright";

RegValue Value(std::u16string name, uint32_t type, std::vector<uint8_t> data) {
    return RegValue{std::move(name), type, std::move(data)};
}

RegValue Sz(std::u16string name, std::u16string_view text) {
    return Value(std::move(name), kRegSz, EncodeRegString(text));
}

std::string File(const std::string& body) {
    return "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright]\n" +
           body;
}

// Returns nullptr when either the key or the value is missing.
const RegValue* Find(const RegParseResult& parsed, std::u16string_view name) {
    const RegKey* key = parsed.document.FindKey(kKey);
    return key ? key->FindValue(name) : nullptr;
}

}  // namespace

TEST(SettingsRegText, EveryTypeReadsBackAsWritten) {
    // 200 bytes give a hex list too long for one line, so the writer must wrap it within the 80
    // columns checked below.
    std::vector<uint8_t> longBinary;
    for (int i = 0; i < 200; ++i)
        longBinary.push_back(static_cast<uint8_t>(i * 7));
    RegDocument document;
    RegKey& key = document.EnsureKey(kKey);
    // The values cover the empty name, quote and backslash escapes, text beyond ASCII and beyond
    // 16 bits, empty and two-line text, a lone surrogate, data with no terminator, a dword of
    // three bytes and a type number outside the named ones.
    key.SetValue(Sz(u"", u"default value"));
    key.SetValue(Sz(u"Quote\"And\\Backslash", u"C:\\dir\\\"x\""));
    key.SetValue(Sz(u"Ordner für Bücher 日本 😀", u"/home/jürgen/Видео/𝄞"));
    key.SetValue(Sz(u"Empty", u""));
    key.SetValue(Sz(u"Two lines", u"first\nsecond"));
    key.SetValue(Sz(u"Lone surrogate", std::u16string(1, char16_t(0xD800))));
    key.SetValue(Value(u"No terminator", kRegSz, {'a', 0}));
    key.SetValue(Value(u"Path", kRegExpandSz, EncodeRegString(u"%HOME%\\x")));
    key.SetValue(Value(u"Style", kRegDword, EncodeRegDword(2)));
    key.SetValue(Value(u"All ones", kRegDword, EncodeRegDword(0xFFFFFFFF)));
    key.SetValue(Value(u"Short dword", kRegDword, {1, 2, 3}));
    key.SetValue(Value(u"Blob", kRegBinary, longBinary));
    key.SetValue(Value(u"Nothing", kRegBinary, {}));
    key.SetValue(Value(u"List", kRegMultiSz, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0}));
    key.SetValue(Value(u"Big", kRegQword, {1, 2, 3, 4, 5, 6, 7, 8}));
    key.SetValue(Value(u"Odd type", 0x12345, {9}));
    // A key with no values must still appear as a section.
    document.EnsureKey(u"HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright\\Empty key");

    std::string text = FormatRegText(document);
    RegParseResult parsed = ParseRegText(text);
    // The streamed message is built only when the check fails, that is when problems is not empty,
    // so front() has an element.
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
    EXPECT_EQ(parsed.document, document);
    // Formatting the parsed document again must give the same text byte for byte.
    EXPECT_EQ(FormatRegText(parsed.document), text);

    // The forms the registry editor writes.
    for (const char* line :
         {"@=\"default value\"\n", "\"Quote\\\"And\\\\Backslash\"=\"C:\\\\dir\\\\\\\"x\\\"\"\n",
          "\"Style\"=dword:00000002\n", "\"All ones\"=dword:ffffffff\n",
          "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,5c,00,78,00,00,00\n",
          "\"Two lines\"=hex(1):", "\"Short dword\"=hex(4):01,02,03\n", "\"Nothing\"=hex:\n",
          "\"Big\"=hex(b):01,02,", "\"Odd type\"=hex(12345):09\n",
          "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright\\Empty key]\n"}) {
        // The expected lines show the empty name written as @, dwords as eight lowercase hex
        // digits, and text with a newline, a three-byte dword and an unknown type written as
        // hex(type) with the type in hexadecimal; for long values only the start is checked.
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
}

TEST(SettingsRegText, ReadsWhatTheRegistryEditorExports) {
    // UTF-16LE with a byte order mark and CRLF line ends.
    std::u16string text =
        u"Windows Registry Editor Version 5.00\r\n\r\n"
        u"; a comment\r\n"
        u"[hkey_current_user\\SOFTWARE\\Larkspan\\Packwright]\r\n"
        u"\"Style\" = dword:00000001\r\n"
        u"\"OpenFolder\"=\"D:\\\\Filme\\\\Ä\"\r\n"
        u"\"Blob\"=hex:01,02,\\\r\n"
        u"  03,04\r\n";
    // Each unit is split low byte first after the FF FE mark. The root is in lowercase, the dword
    // line has spaces around the equals sign, and the hex list runs onto a second line after a
    // trailing backslash; all of it must parse without problems.
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    RegParseResult parsed = ParseRegText(bytes);
    EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front();
    // Value names are found in any case.
    ASSERT_NE(Find(parsed, u"style"), nullptr);
    EXPECT_EQ(DecodeRegDword(*Find(parsed, u"STYLE")), 1u);
    EXPECT_EQ(DecodeRegString(Find(parsed, u"OpenFolder")->data), u"D:\\Filme\\Ä");
    EXPECT_EQ(Find(parsed, u"Blob")->data, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(SettingsRegText, DeletionLinesRemoveKeysAndValues) {
    // "Gone"=- removes the value set just before it; the [-...Sub] line removes Sub together with
    // Deeper, and the later lowercase sub section creates the key again, holding only z.
    RegParseResult parsed = ParseRegText(
        File("\"Keep\"=dword:00000001\n\"Gone\"=dword:00000002\n\"Gone\"=-\n"
             "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright\\Sub\\Deeper]\n\"x\"=\"y\"\n"
             "[-HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright\\Sub]\n"
             "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright\\sub]\n\"z\"=\"1\"\n"));
    EXPECT_TRUE(parsed.problems.empty());
    EXPECT_NE(Find(parsed, u"Keep"), nullptr);
    EXPECT_EQ(Find(parsed, u"Gone"), nullptr);
    EXPECT_FALSE(parsed.document.KeyExists(std::u16string(kKey) + u"\\Sub\\Deeper"));
    // FindKey with "Sub" finds the key written as "sub", since key names compare without case.
    const RegKey* sub = parsed.document.FindKey(std::u16string(kKey) + u"\\Sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->values.size(), 1u);
    EXPECT_EQ(sub->values[0].name, u"z");
}

TEST(SettingsRegText, UnreadableLinesAreReportedAndTheRestIsKept) {
    struct Case {
        const char* what;
        std::string line;
    };
    const Case cases[] = {
        {"unclosed name", "\"Name=dword:00000001\n"},
        {"unclosed string", "\"Name\"=\"text\n"},
        {"unknown escape", "\"Name\"=\"a\\tb\"\n"},
        {"text after the string", "\"Name\"=\"a\" b\n"},
        {"no equals sign", "\"Name\" dword:00000001\n"},
        {"dword too long", "\"Name\"=dword:000000001\n"},
        {"dword not hexadecimal", "\"Name\"=dword:0000000g\n"},
        {"empty dword", "\"Name\"=dword:\n"},
        {"byte too large", "\"Name\"=hex:01,100\n"},
        {"empty byte", "\"Name\"=hex:01,,02\n"},
        {"bad type", "\"Name\"=hex(q):01\n"},
        {"unknown form", "\"Name\"=qword:1\n"},
        {"neither key nor value", "garbage\n"},
        {"key without bracket", "[HKEY_CURRENT_USER\\Software\n"},
        {"unknown root", "[HKEY_NOWHERE\\Software]\n"},
        {"empty component", "[HKEY_CURRENT_USER\\Software\\\\x]\n"},
        {"not UTF-8", "\"Name\"=\"\xC3\x28\"\n"},
        {"NUL byte", std::string("\"Name\"=\"a\0b\"\n", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key line that cannot be read takes its own values with it, so
        // the value after the bad line gets a key of its own.
        RegParseResult parsed = ParseRegText(
            File("\"Before\"=dword:00000001\n" + c.line +
                 "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright]\n\"After\"=\"x\"\n"));
        ASSERT_EQ(parsed.problems.size(), 1u);
        EXPECT_EQ(parsed.problems[0].rfind("line 5: ", 0), 0u) << parsed.problems[0];
        EXPECT_NE(Find(parsed, u"Before"), nullptr);
        EXPECT_NE(Find(parsed, u"After"), nullptr);
        EXPECT_EQ(Find(parsed, u"Name"), nullptr);
    }
}

TEST(SettingsRegText, DamagedFileStructure) {
    // Without the header line one problem is reported, yet the values still count.
    RegParseResult noHeader = ParseRegText(
        "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright]\n\"Style\"=dword:00000002\n");
    EXPECT_EQ(noHeader.problems.size(), 1u);
    EXPECT_NE(Find(noHeader, u"Style"), nullptr);

    // A continuation backslash at the end of the file gives one problem and drops only the value
    // it left unfinished.
    RegParseResult cutOff = ParseRegText(File("\"Style\"=dword:00000002\n\"Blob\"=hex:01,02,\\\n"));
    EXPECT_EQ(cutOff.problems.size(), 1u);
    EXPECT_NE(Find(cutOff, u"Style"), nullptr);
    EXPECT_EQ(Find(cutOff, u"Blob"), nullptr);

    // A value before any key line is a problem and belongs to no key, so the document has no keys.
    RegParseResult orphan =
        ParseRegText("Windows Registry Editor Version 5.00\n\"Style\"=dword:00000002\n");
    EXPECT_EQ(orphan.problems.size(), 1u);
    EXPECT_TRUE(orphan.document.Keys().empty());

    // After the FF FE mark three bytes are left, an odd count that cannot form whole UTF-16 units.
    RegParseResult oddUtf16 = ParseRegText(std::string("\xFF\xFE[\0", 4) + "\x01");
    EXPECT_FALSE(oddUtf16.problems.empty());

    // Empty and blank-only text report nothing, so a missing header is reported only when the file
    // has content.
    EXPECT_TRUE(ParseRegText("").problems.empty());
    EXPECT_TRUE(ParseRegText("\n  \n").problems.empty());
}

TEST(SettingsRegText, NamesCompareWithoutCaseAndSectionsMerge) {
    RegParseResult parsed = ParseRegText(
        File("\"Style\"=dword:00000001\n"
             "[HKEY_CURRENT_USER\\software\\larkspan\\PACKWRIGHT]\n\"STYLE\"=dword:00000003\n"
             "\"Other\"=\"x\"\n"));
    // The second section, spelled in other case, merges into the same key; STYLE replaces the data
    // of Style but the first spelling and place are kept, leaving two values.
    ASSERT_EQ(parsed.document.Keys().size(), 1u);
    ASSERT_EQ(parsed.document.Keys()[0].values.size(), 2u);
    EXPECT_EQ(parsed.document.Keys()[0].values[0].name, u"Style");
    EXPECT_EQ(DecodeRegDword(*Find(parsed, u"style")), 3u);
}
