// The report run: HandleMiniDumpSwitch with fake message box and file
// manager, on dumps inside and outside the dump folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "BuildInfo.h"
#include "app/CrashReport.h"
#include "tests/support/Command.h"

namespace fs = std::filesystem;

namespace {

// The readme: the message, then the version, in UTF-8.
// UTF-8 on Linux; UTF-16 with its byte order mark in a Windows build.
std::vector<uint8_t> ReadmeBytes(const XString& message) {
    // On Windows the bytes are the byte order mark FF FE and then each UTF-16 unit low byte first,
    // so 'P' (0x0050) gives 0x50, 0x00; elsewhere they are the UTF-8 text unchanged.
    const std::string text = message.ToUtf8() + "\n\nPackwright " + PW_VERSION_STRING + "\n";
#ifdef _WIN32
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char16_t unit : XString::FromUtf8(text)) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
#else
    return std::vector<uint8_t>(text.begin(), text.end());
#endif
}

// The path's UTF-8 bytes pass through FromOsName, so the expected texts are built the same way the
// code under test builds them from OS names.
XString Os(const fs::path& path) {
    const std::u8string name = path.u8string();
    return XString::FromOsName(std::string(name.begin(), name.end()));
}

class CrashReportTest : public ::testing::Test {
  protected:
    // The state folder is named through LOCALAPPDATA on Windows and XDG_STATE_HOME elsewhere, with
    // state/Packwright/CrashDumps made beforehand, and the hooks record messages, captions and
    // shown paths instead of showing anything.
    void SetUp() override {
        // A state folder with non-ASCII letters, as a user's may have.
        state_ = temp_.Path() / fs::path(u8"\u00e9tat \u2713");
        folder_ = state_ / "Packwright" / "CrashDumps";
        fs::create_directories(folder_);
#ifdef _WIN32
        SetEnvironmentVariableW(L"LOCALAPPDATA", state_.wstring().c_str());
#else
        setenv("XDG_STATE_HOME", state_.c_str(), 1);
#endif
        CrashReportHooks hooks;
        hooks.showMessage = [this](const XString& text, const XString& caption) {
            messages_.push_back(text);
            captions_.push_back(caption);
        };
        hooks.showInFileManager = [this](const XString& path) { shown_.push_back(path); };
        SetCrashReportHooks(hooks);
    }
    // The hooks capture `this`; clearing them keeps later code from reaching a destroyed fixture.
    void TearDown() override {
        SetCrashReportHooks({});
    }

    fs::path MakeFile(const fs::path& path) {
        // The content is only a marker; the tests depend on the file existing, not on what it
        // holds.
        std::ofstream(path) << "MDMP";
        return path;
    }
    bool Report(const XString& commandLine, uint32_t flags = kReportAll) {
        return HandleMiniDumpSwitch(commandLine, u"Packwright", CrashReportTemplate(), flags);
    }
    XString Switch(const fs::path& dump) {
        return u"/MiniDump:\"" + Os(dump) + u"\"";
    }

    pwtest::TempDir temp_;
    fs::path state_, folder_;
    std::vector<XString> messages_, captions_, shown_;
};

TEST_F(CrashReportTest, DumpInFolderGetsReadmeMessageAndFileManager) {
    // The readme name swaps ".dmp" for ".readme.txt", and the message holds the dump's full path,
    // the support address and a closing request.
    const fs::path dump = MakeFile(folder_ / "PKWR64_VEH_20240131_235959_042.dmp");
    ASSERT_TRUE(Report(Switch(dump)));

    const XString expected = u"Packwright encountered a critical problem\n\nPlease send:\n\n" +
                             Os(folder_ / "PKWR64_VEH_20240131_235959_042.dmp") + u"\n\nto " +
                             XString::FromOsName(PW_SUPPORT_EMAIL) +
                             u"\n\nand provide as much context as possible";
    EXPECT_EQ(pwtest::ReadBytes(folder_ / "PKWR64_VEH_20240131_235959_042.readme.txt"),
              ReadmeBytes(expected));
    EXPECT_STREQ(PW_VERSION_STRING, "4.1.0");
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], expected);
    EXPECT_EQ(captions_[0], u"Packwright");
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], Os(dump));
}

TEST_F(CrashReportTest, UpperCaseExtensionStaysInReadmeName) {
    MakeFile(folder_ / "x.DMP");
    // ".DMP" is not swapped, so ".readme.txt" is appended to the whole name, and
    // kReportWriteReadme alone writes the readme without any message or file manager.
    ASSERT_TRUE(Report(Switch(folder_ / "x.DMP"), kReportWriteReadme));
    EXPECT_TRUE(fs::exists(folder_ / "x.DMP.readme.txt"));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(shown_.empty());
}

TEST_F(CrashReportTest, UnwritableReadmeIsToleratedAndUserStillTold) {
    MakeFile(folder_ / "x.dmp");
    // A folder occupies the readme's path so the write fails; Report still returns true and both
    // hooks run once.
    fs::create_directory(folder_ / "x.readme.txt");
    EXPECT_TRUE(Report(Switch(folder_ / "x.dmp")));
    EXPECT_EQ(messages_.size(), 1u);
    EXPECT_EQ(shown_.size(), 1u);
}

// Everything that is not an existing dump inside the dump folder is treated
// like a missing dump: nothing is written or shown and the program starts.
TEST_F(CrashReportTest, PathsOutsideTheDumpFolderAreTreatedAsMissing) {
    // The cases are a missing dump, a file above the folder, the same file reached through "..", a
    // link out of the folder, a folder named like a dump, a lowercase switch, an empty switch, an
    // empty quoted path and a command line without the switch.
    const fs::path outside = MakeFile(state_ / "outside.dmp");
    const bool haveLink = pwtest::TryCreateSymlink(outside, folder_ / "link.dmp");
    fs::create_directory(folder_ / "folder.dmp");
    MakeFile(folder_ / "present.dmp");
    std::vector<XString> cases = {
        Switch(folder_ / "missing.dmp"),
        Switch(outside),
        Switch(folder_ / ".." / ".." / "outside.dmp"),
        Switch(folder_ / "link.dmp"),
        Switch(folder_ / "folder.dmp"),
        u"/minidump:\"" + Os(folder_ / "present.dmp") + u"\"",
        u"/MiniDump:",
        u"/MiniDump:\"\"",
        u"-i:input.vob -run",
    };
    // Index 3 is the link case, so it is erased only while the vector is still in its initial
    // order.
    if (!haveLink) cases.erase(cases.begin() + 3);  // no links here: the link case goes
    for (const XString& commandLine : cases) {
        EXPECT_FALSE(Report(commandLine)) << commandLine.ToOsName();
    }
    // Nothing may be written next to the outside file, whether it is named directly or through the
    // link.
    EXPECT_FALSE(fs::exists(state_ / "outside.readme.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "link.readme.txt"));
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(shown_.empty());
}

TEST(CrashReportParse, SwitchPathFromCommandLine) {
    // A quoted path ends at its closing quote, or at the end when unclosed; an unquoted one takes
    // the rest of the line, spaces and a second switch included; the switch name must match case
    // exactly.
    const struct {
        const char16_t* commandLine;
        const char16_t* path;
    } cases[] = {
        {u"/MiniDump:\"/a b/x.dmp\"", u"/a b/x.dmp"},
        {u"-run /MiniDump:\"/a b/x.dmp\" trailing", u"/a b/x.dmp"},
        {u"/MiniDump:\"/a b/x.dmp", u"/a b/x.dmp"},
        {u"/MiniDump:/a b/x.dmp", u"/a b/x.dmp"},
        {u"/MiniDump:/x.dmp /MiniDump:/y.dmp", u"/x.dmp /MiniDump:/y.dmp"},
        {u"/MINIDUMP:/x.dmp", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseMiniDumpSwitch(c.commandLine), c.path) << XString(c.commandLine).ToOsName();
    // A path that CommandLineText quotes is read back whole, its space included.
    EXPECT_EQ(ParseMiniDumpSwitch(CommandLineText({u"/MiniDump:\"/s p/x.dmp\""})), u"/s p/x.dmp");
}

TEST(CrashReportMessage, ReplacementsDoNotRescanInsertedText) {
#ifdef _WIN32
    EXPECT_EQ(BuildCrashReportMessage(u"%DMPFOLDER%|%DMPFILENAME%|%DMPFOLDER%",
                                      u"C:\\x\\%DMPFOLDER%\\%DMPFILENAME%.dmp"),
              u"C:\\x\\%DMPFOLDER%|%DMPFILENAME%.dmp|C:\\x\\%DMPFOLDER%");
    // A drive root keeps its backslash.
    EXPECT_EQ(BuildCrashReportMessage(u"%DMPFOLDER%\\%DMPFILENAME%", u"C:\\x.dmp"), u"C:\\\\x.dmp");
#else
    // Placeholders are replaced in one pass, so the placeholder text inside the dump path stays
    // literal; the folder has no trailing separator except at the root, so "/x.dmp" gives folder
    // "/" and "//x.dmp".
    EXPECT_EQ(BuildCrashReportMessage(u"%DMPFOLDER%|%DMPFILENAME%|%DMPFOLDER%",
                                      u"/x/%DMPFOLDER%/%DMPFILENAME%.dmp"),
              u"/x/%DMPFOLDER%|%DMPFILENAME%.dmp|/x/%DMPFOLDER%");
    EXPECT_EQ(BuildCrashReportMessage(u"%DMPFOLDER%/%DMPFILENAME%", u"/x.dmp"), u"//x.dmp");
#endif
    // Only the final ".dmp" is swapped, "a.dmp.dmp" giving "a.dmp.readme.txt"; without it
    // ".readme.txt" is appended.
    EXPECT_EQ(CrashReadmePath(u"/d/a.dmp.dmp"), u"/d/a.dmp.readme.txt");
    EXPECT_EQ(CrashReadmePath(u"/d/a"), u"/d/a.readme.txt");
}

}  // namespace
