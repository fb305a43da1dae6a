// The settings store as the program uses it: defaults, the stored types,
// the addresses written at every opening, damaged files and stores that
// cannot be opened or written.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "BuildInfo.h"
#include "app/VCLRegister.h"
#include "platform/settings/RegText.h"
#include "platform/settings/StoreHealth.h"
#include "tests/app/settings_test_support.h"
#include "tests/support/Command.h"

using settings::RegistryRoot;

namespace {

// This is the section line of the user key. UserFileWith puts it after the format line and a blank
// line.
constexpr char kKeyLine[] = "[HKEY_CURRENT_USER\\Software\\Larkspan\\Packwright]\n";

// These are the nine extraction switches. On a first run none is stored, so each reads as its
// default.
const char16_t* const kExtractSwitches[] = {
    u"Extract.PackHeaders",    u"Extract.SystemHeaders",         u"Extract.ProgramStreamMapPackets",
    u"Extract.VideoPackets",   u"Extract.AudioPackets",          u"Extract.DataPackets",
    u"Extract.PaddingPackets", u"Extract.PrivateStream1Packets", u"Extract.PrivateStream2Packets"};

// Builds a whole user file in front of `values`. Each value line passed in must end with its own
// '\n'.
std::string UserFileWith(const std::string& values) {
    return "Windows Registry Editor Version 5.00\n\n" + std::string(kKeyLine) + values;
}

class SettingsStore : public SettingsHomeTest {};

}  // namespace

TEST_F(SettingsStore, FirstRunCreatesTheKeyWithTheAddressesAndEveryReadGivesItsDefault) {
    // The name with true lies below the maker's key. The key line above shows the full path, and
    // opening it this way also writes URL and Email.
    VCLRegister store(u"Packwright", true);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.ReadString(u"URL").ToUtf8(), PW_SUPPORT_URL);
    EXPECT_EQ(store.ReadString(u"Email").ToUtf8(), PW_SUPPORT_EMAIL);
    for (const char16_t* name : kExtractSwitches)
        EXPECT_TRUE(store.ReadBool(name, true));
    // Stored values are absent, so each read returns the default it was given.
    EXPECT_EQ(store.ReadInteger(u"Style", 0), 0);
    EXPECT_EQ(store.ReadInteger(u"Logging", 0), 0);
    EXPECT_EQ(store.ReadString(u"OpenFolder", u""), u"");
    // ReadString without a default gives the empty string for a missing value.
    EXPECT_EQ(store.ReadString(u"InstallPath"), u"");
    // The reads above must not have stored anything.
    EXPECT_FALSE(store.ValueExists(u"Style"));

    std::string text = ReadFile(UserFile());
    // The file must begin with the format line, the blank line and the key line.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n" + std::string(kKeyLine), 0), 0u)
        << text;
    EXPECT_NE(text.find("\"URL\"=\"" PW_SUPPORT_URL "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Email\"=\"" PW_SUPPORT_EMAIL "\"\n"), std::string::npos) << text;
}

TEST_F(SettingsStore, EveryTypeReadsBackFromTheNextStore) {
    // The name holds quotes, a backslash, CJK characters and an emoji. The folder ends in a
    // character outside the BMP, a surrogate pair in UTF-16. Both must survive the file.
    const XString name = u"Ordner für \"Bücher\" \\ 日本 😀";
    const XString folder = u"/home/jürgen/Видео/𝄞";
    {
        VCLRegister store(u"Packwright", true);
        // WriteInteger returns nonzero on success: the written value itself, but 1 when the value
        // is 0, because 0 means failure. So 2 gives 2, 0 gives 1, and -4 gives -4.
        EXPECT_EQ(store.WriteInteger(u"Style", 2), 2);
        EXPECT_EQ(store.WriteInteger(u"Zero", 0), 1);
        EXPECT_EQ(store.WriteInteger(u"Negative", -4), -4);
        EXPECT_TRUE(store.WriteString(name, folder));
        EXPECT_TRUE(store.WriteString(u"Empty", u""));
        EXPECT_TRUE(store.WriteBool(u"Extract.PrivateStream1Packets", false));
        EXPECT_TRUE(store.WriteBool(u"Extract.PrivateStream2Packets", true));
        // Any nonzero value passed to WriteBool is stored so that it reads back as true.
        EXPECT_TRUE(store.WriteBool(XString(u"Win32 bool"), 7));
        // The platform's strings and plain wide strings reach the same values.
        EXPECT_TRUE(store.WriteString(std::u16string(u"Platform"), std::u16string(u"ü")));
    }
    VCLRegister store(u"Packwright", true);
    EXPECT_EQ(store.ReadInteger(u"Style", 0), 2);
    // A stored zero must read as 0, not as the default 9, so a zero value is told apart from a
    // missing one.
    EXPECT_EQ(store.ReadInteger(u"Zero", 9), 0);
    EXPECT_EQ(store.ReadInteger(std::u16string(u"Negative"), 0), -4);
    EXPECT_EQ(store.ReadString(name), folder);
    EXPECT_EQ(store.ReadString(u"Empty", u"default"), u"");
    EXPECT_FALSE(store.ReadBool(u"Extract.PrivateStream1Packets", true));
    EXPECT_TRUE(store.ReadBool(std::u16string(u"Extract.PrivateStream2Packets"), false));
    EXPECT_TRUE(store.ReadBool(u"Win32 bool", false));
    EXPECT_EQ(store.ReadString(u"Platform"), u"ü");
    EXPECT_EQ(store.ReadString(std::u16string(u"Platform"), std::u16string()), u"ü");
    // Value names are matched without regard to case.
    EXPECT_TRUE(store.ValueExists(u"style"));

    std::string text = ReadFile(UserFile());
    // A dword is written as eight lowercase hex digits. -4 in 32-bit two's complement is fffffffc.
    EXPECT_NE(text.find("\"Style\"=dword:00000002\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Negative\"=dword:fffffffc\n"), std::string::npos) << text;
    // In the file, quotes and backslashes in names are escaped with a backslash. Non-ASCII text is
    // written as UTF-8 as it is.
    EXPECT_NE(text.find("\"Ordner für \\\"Bücher\\\" \\\\ 日本 😀\"=\"/home/jürgen/Видео/𝄞\"\n"),
              std::string::npos)
        << text;
    // Every change replaced the file whole: no temporary file is left.
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
        std::string file = entry.path().filename();
        // Only the file and its lock file may remain in the folder.
        EXPECT_TRUE(file == "registry.reg" || file == "registry.reg.lock") << file;
    }
}

// A read of a value stored with another type gives the default, as if the value were missing.
TEST_F(SettingsStore, ValuesOfAnotherTypeReadAsMissing) {
    WriteFile(UserFile(),
              UserFileWith("\"Style\"=\"2\"\n"
                           "\"Extract.VideoPackets\"=dword:00000005\n"
                           "\"Extract.AudioPackets\"=dword:00000000\n"
                           "\"Path\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,2f,00,78,00,00,00\n"
                           "\"Logging\"=hex:01,00,00,00\n"
                           "\"Big\"=hex(b):01,00,00,00,00,00,00,00\n"
                           "\"AllOnes\"=dword:ffffffff\n"));
    VCLRegister store(u"Packwright", true);
    ASSERT_TRUE(store.IsOpen());
    // "2" is a string, not a dword, so both defaults come back unchanged.
    EXPECT_EQ(store.ReadInteger(u"Style", 0), 0);
    EXPECT_EQ(store.ReadInteger(u"Style", 3), 3);
    // ReadBool on a string value also returns the default.
    EXPECT_TRUE(store.ReadBool(u"Style", true));
    // Any nonzero dword reads as true (5 here), and dword 0 reads as false.
    EXPECT_TRUE(store.ReadBool(u"Extract.VideoPackets", false));
    EXPECT_FALSE(store.ReadBool(u"Extract.AudioPackets", true));
    EXPECT_EQ(store.ReadString(u"Extract.VideoPackets", u"none"), u"none");
    // A hex(2) value is read by ReadString. The %HOME% in it is returned as written.
    EXPECT_EQ(store.ReadString(u"Path"), u"%HOME%/x");  // not expanded
    // hex and hex(b) values are no dword, so ReadInteger gives the default 4.
    EXPECT_EQ(store.ReadInteger(u"Logging", 4), 4);
    EXPECT_EQ(store.ReadInteger(u"Big", 4), 4);
    // A dword is read as signed 32-bit, so ffffffff gives -1.
    EXPECT_EQ(store.ReadInteger(u"AllOnes", 0), -1);
    // ValueExists ignores the type.
    EXPECT_TRUE(store.ValueExists(u"Logging"));
    // Values of other types survive the rewrite that opening did.
    EXPECT_NE(ReadFile(UserFile()).find("\"Big\"=hex(b):01,00,00,00,00,00,00,00\n"),
              std::string::npos);
}

// The old URL in the file is replaced by the current address when the store is opened. Other
// values, such as Style, are kept.
TEST_F(SettingsStore, AddressesAreWrittenAgainAtEveryOpening) {
    WriteFile(UserFile(),
              UserFileWith("\"URL\"=\"https://old.example\"\n\"Style\"=dword:00000001\n"));
    VCLRegister store(u"Packwright", true);
    EXPECT_EQ(store.ReadString(u"URL").ToUtf8(), PW_SUPPORT_URL);
    EXPECT_EQ(store.ReadString(u"Email").ToUtf8(), PW_SUPPORT_EMAIL);
    EXPECT_EQ(store.ReadInteger(u"Style", 0), 1);

    // Another key opened without the maker's prefix gets no addresses.
    VCLRegister plain(u"Software\\Other", false);
    // With false, the name is used as a key path from the root. Such a key gets no addresses.
    ASSERT_TRUE(plain.IsOpen());
    EXPECT_FALSE(plain.ValueExists(u"URL"));
}

TEST_F(SettingsStore, SubkeysExistAndAreDeletedWithEverythingBelow) {
    VCLRegister store(u"Packwright", true);
    EXPECT_FALSE(store.KeyExists(u"Sub"));
    {
        // The full path, opened with false, reaches a subkey two levels below the program's key
        // and creates both levels.
        VCLRegister deeper(u"Software\\Larkspan\\Packwright\\Sub\\Deeper", false);
        EXPECT_TRUE(deeper.WriteInteger(u"x", 1));
    }
    EXPECT_TRUE(store.KeyExists(u"Sub"));
    // Key paths are matched without regard to case.
    EXPECT_TRUE(store.KeyExists(u"sub\\DEEPER"));
    // A leading backslash names a key from the root rather than below the store's key.
    EXPECT_TRUE(store.KeyExists(u"\\Software\\Larkspan"));
    // An empty name and a name that ends in a backslash are both refused.
    EXPECT_FALSE(store.KeyExists(u""));
    EXPECT_FALSE(store.DeleteKey(u""));
    EXPECT_FALSE(store.DeleteKey(u"Sub\\"));
    // Deleting Sub also removes Deeper. A second delete finds nothing and returns false.
    EXPECT_TRUE(store.DeleteKey(u"Sub"));
    EXPECT_FALSE(store.KeyExists(u"Sub\\Deeper"));
    EXPECT_FALSE(store.DeleteKey(u"Sub"));
    // The store's own values are untouched by the delete.
    EXPECT_EQ(store.ReadString(u"URL").ToUtf8(), PW_SUPPORT_URL);
}

TEST_F(SettingsStore, DamagedFileIsKeptAsideAndItsReadableValuesAreUsed) {
    // The damaged lines are a name without its closing quote, a free line of words, and a string
    // that is not valid UTF-8. The good lines around them must still be read.
    const std::string damaged = UserFileWith(
        "\"Style\"=dword:00000002\n"
        "\"Broken=dword:1\n"
        "\"OpenFolder\"=\"/media/dvd\"\n"
        "some words that are no registry line\n"
        "\"Extract.PackHeaders\"=dword:00000000\n"
        "\"Bad\"=\"\xFF\xFE\"\n");
    WriteFile(UserFile(), damaged);
    {
        VCLRegister store(u"Packwright", true);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_EQ(store.ReadInteger(u"Style", 0), 2);
        EXPECT_EQ(store.ReadString(u"OpenFolder"), u"/media/dvd");
        EXPECT_FALSE(store.ReadBool(u"Extract.PackHeaders", true));
    }
    // The damaged original is kept byte for byte in a file with ".bad" added.
    EXPECT_EQ(ReadFile(UserFile().string() + ".bad"), damaged);
    std::string repaired = ReadFile(UserFile());
    settings::RegParseResult parsed = settings::ParseRegText(repaired);
    // The rewritten file holds only the lines that could be read, so it parses without problems.
    EXPECT_TRUE(parsed.problems.empty()) << repaired;
    EXPECT_NE(repaired.find("\"OpenFolder\"=\"/media/dvd\"\n"), std::string::npos) << repaired;

    // Later changes of the repaired file leave the kept copy alone.
    EXPECT_TRUE(VCLRegister(u"Packwright", true).WriteInteger(u"Style", 3));
    // A later write rewrites the repaired file only, so the ".bad" copy keeps the first damaged
    // text.
    EXPECT_EQ(ReadFile(UserFile().string() + ".bad"), damaged);
}

// The user file is a symbolic link into another folder. A write must change the target and leave
// the link in place.
TEST_F(SettingsStore, LinkedFileStaysALink) {
    const std::filesystem::path kept = Root() / "dotfiles" / "registry.reg";
    WriteFile(kept, UserFileWith("\"Style\"=dword:00000001\n"));
    std::filesystem::create_directories(UserFolder());
    std::filesystem::create_symlink(kept, UserFile());
    EXPECT_EQ(VCLRegister(u"Packwright", true).WriteInteger(u"Style", 2), 2);
    EXPECT_TRUE(std::filesystem::is_symlink(UserFile()));
    EXPECT_NE(ReadFile(kept).find("\"Style\"=dword:00000002\n"), std::string::npos);
}

TEST_F(SettingsStore, StoreThatCannotOpenGivesDefaultsAndWritesNothing) {
    // The settings folder would have to lie below a plain file.
    WriteFile(Root() / "plain", "x");
    // XDG_CONFIG_HOME is set before the store is built, because the settings folder would have to
    // be created below a plain file.
    setenv("XDG_CONFIG_HOME", (Root() / "plain").c_str(), 1);
    VCLRegister store(u"Packwright", true);
    EXPECT_FALSE(store.IsOpen());
    // A store that is not open gives every default. ReadString without a default gives the empty
    // string.
    EXPECT_EQ(store.ReadString(u"URL", u"default"), u"default");
    EXPECT_EQ(store.ReadString(u"URL"), u"");
    EXPECT_TRUE(store.ReadBool(u"Extract.PackHeaders", true));
    EXPECT_EQ(store.ReadInteger(u"Style", 5), 5);
    // Every write fails: WriteInteger returns 0 and the others return false.
    EXPECT_EQ(store.WriteInteger(u"Style", 2), 0);
    EXPECT_FALSE(store.WriteString(u"OpenFolder", u"/x"));
    EXPECT_FALSE(store.WriteBool(u"Extract.PackHeaders", false));
    EXPECT_FALSE(store.ValueExists(u"URL"));
    EXPECT_FALSE(store.KeyExists(u"Sub"));
    EXPECT_FALSE(store.DeleteKey(u"Sub"));
}

TEST_F(SettingsStore, UnreadableFileIsNeitherUsedNorReplaced) {
    // A folder where the file should be: it cannot be read, so nothing may replace it.
    std::filesystem::create_directories(UserFile() / "inside");
    // A folder stands where the file should be. The store does not open and leaves that folder as
    // it is.
    VCLRegister store(u"Packwright", true);
    EXPECT_FALSE(store.IsOpen());
    EXPECT_TRUE(std::filesystem::is_directory(UserFile() / "inside"));
}

TEST_F(SettingsStore, WriteThatFailsReportsFalse) {
    VCLRegister store(u"Packwright", true);
    ASSERT_TRUE(store.IsOpen());
    // The folder turns into a plain file under the open store.
    std::filesystem::rename(UserFolder(), Root() / "moved");
    WriteFile(UserFolder(), "not a folder");
    EXPECT_EQ(store.WriteInteger(u"Style", 2), 0);
    EXPECT_FALSE(store.WriteString(u"OpenFolder", u"/x"));
    EXPECT_FALSE(store.WriteBool(u"Extract.PackHeaders", true));
    // The failed write left no value behind, so the read gives the default 7.
    EXPECT_EQ(store.ReadInteger(u"Style", 7), 7);
    EXPECT_EQ(ReadFile(UserFolder()), "not a folder");
}

TEST_F(SettingsStore, ReadOnlyFolderServesItsValuesAndKeepsNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    WriteFile(UserFile(), UserFileWith("\"Style\"=dword:00000002\n"));
    const std::string before = ReadFile(UserFile());
    // Owner read and execute only: the file can be read, but nothing can be created or replaced in
    // the folder.
    std::filesystem::permissions(
        UserFolder(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    testing::internal::CaptureStderr();
    VCLRegister store(u"Packwright", true);
    EXPECT_EQ(store.ReadInteger(u"Style", 0), 2);
    // The write fails with 0 and reports the file as not writable on standard error.
    EXPECT_EQ(store.WriteInteger(u"Style", 1), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(UserFile().string() + ": cannot be written"), std::string::npos)
        << errors;
    // After such a failure, ChangesKept reports false for the store.
    EXPECT_FALSE(VCLRegister::ChangesKept());
    EXPECT_EQ(ReadFile(UserFile()), before);
    // The write permission is given back, because without it the files inside the folder could not
    // be removed.
    std::filesystem::permissions(UserFolder(), std::filesystem::perms::owner_all);
}

// Every way the store falls back says so once, on standard error, with the file and the reason.
class SettingsFallback : public SettingsHomeTest {
  protected:
    void SetUp() override {
        SettingsHomeTest::SetUp();
        // The store-health state is reset after the base SetUp. These tests count how often a
        // fallback is reported, so each test must start from that reset state.
        settings::ResetStoreHealth();
    }
    // Opens the store, reads Style and writes OpenFolder; what standard error got.
    std::string UseStore(int32_t& style) {
        // Two stores are opened in turn and one write is made. One message across all of them
        // shows the fallback is reported once. The second read uses the first result as its
        // default, so a value seen by either store survives.
        testing::internal::CaptureStderr();
        {
            VCLRegister store(u"Packwright", true);
            style = store.ReadInteger(u"Style", 0);
            store.WriteString(u"OpenFolder", u"/x");
            VCLRegister again(u"Packwright", true);
            style = again.ReadInteger(u"Style", style);
        }
        return testing::internal::GetCapturedStderr();
    }
    static size_t Count(const std::string& text, const std::string& part) {
        // The search moves on by one character after each hit, so overlapping matches count too:
        // "aa" is found twice in "aaa".
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(SettingsFallback, ALockPathThatIsAFolderKeepsNothingButServesTheValues) {
    WriteFile(UserFile(), UserFileWith("\"Style\"=dword:00000002\n"));
    // Opening a folder as the lock file fails with "Is a directory". The values are still read,
    // but nothing is kept.
    std::filesystem::create_directory(UserFolder() / "registry.reg.lock");
    int32_t style = 0;
    const std::string errors = UseStore(style);
    EXPECT_EQ(style, 2);
    EXPECT_EQ(Count(errors, "\n"), 1u) << errors;
    EXPECT_EQ(errors, "packwright: settings file " + UserFile().string() +
                          ": cannot be written (the lock file cannot be opened: Is a directory), "
                          "so changes are not kept\n");
    EXPECT_FALSE(VCLRegister::ChangesKept());
}

TEST_F(SettingsFallback, AFileOverTheSizeLimitGivesDefaults) {
    // 17 << 20 is 17 MiB of ';', which exceeds the 16 MiB limit. The file is not read at all, so
    // Style gives its default 0.
    WriteFile(UserFile(), UserFileWith("\"Style\"=dword:00000002\n") + std::string(17 << 20, ';'));
    int32_t style = 0;
    const std::string errors = UseStore(style);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(Count(errors, "\n"), 1u) << errors;
    EXPECT_NE(errors.find(UserFile().string() + ": cannot be read (larger than 16 MiB)"),
              std::string::npos)
        << errors;
    EXPECT_FALSE(VCLRegister::ChangesKept());
}

TEST_F(SettingsFallback, ALockHeldElsewhereIsWaitedForFiveSecondsOnce) {
    WriteFile(UserFile(), UserFileWith("\"Style\"=dword:00000002\n"));
    // Another open description holds the lock (as another process would).
    const int holder = open((UserFolder() / "registry.reg.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(holder, 0);
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    // The zeroed range has length 0, which locks the whole file. An open-file-description lock
    // conflicts with locks taken through other descriptions, even in the same process. A classic
    // POSIX lock from this process would not block the store.
    ASSERT_EQ(fcntl(holder, F_OFD_SETLK, &range), 0);
    const auto started = std::chrono::steady_clock::now();
    int32_t style = 0;
    const std::string errors = UseStore(style);
    const auto waited = std::chrono::steady_clock::now() - started;
    close(holder);
    // At least 4.9 s and under 9 s: a single wait of about 5 s across both stores and the write.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::seconds(9));  // waited once, not for every change
    EXPECT_EQ(style, 2);
    EXPECT_EQ(Count(errors, "\n"), 1u) << errors;
    EXPECT_NE(errors.find("another process has held the lock file for more than 5 s"),
              std::string::npos)
        << errors;
    // The held lock kept the write away, so the file still has Style and no OpenFolder.
    EXPECT_NE(ReadFile(UserFile()).find("\"Style\"=dword:00000002"), std::string::npos);
    EXPECT_EQ(ReadFile(UserFile()).find("OpenFolder"), std::string::npos);
}

TEST_F(SettingsFallback, AnImmutableFileKeepsNothing) {
    WriteFile(UserFile(), UserFileWith("\"Style\"=dword:00000002\n"));
    // The test is skipped where chattr +i fails.
    if (pwtest::RunCommand({"chattr", "+i", UserFile().string()}).exitCode != 0)
        GTEST_SKIP() << "chattr +i needs root and a file system that has it";
    int32_t style = 0;
    const std::string errors = UseStore(style);
    // The immutable flag is removed before the checks, so that the file can be removed afterwards.
    pwtest::RunCommand({"chattr", "-i", UserFile().string()});
    EXPECT_EQ(style, 2);
    EXPECT_EQ(Count(errors, "\n"), 1u) << errors;
    EXPECT_NE(errors.find(UserFile().string() + ": cannot be written (it cannot be replaced"),
              std::string::npos)
        << errors;
}

TEST_F(SettingsStore, MachineKeysAreReadOnly) {
    // Without a machine file, a machine key does not open.
    EXPECT_FALSE(VCLRegister(u"Packwright", true, RegistryRoot::LocalMachine).IsOpen());

    // The first folder of XDG_CONFIG_DIRS that has a file serves.
    setenv("XDG_CONFIG_DIRS",
           ((Root() / "none").string() + ":" + (Root() / "machine").string()).c_str(), 1);
    // The machine file is expected in the second of the two folders; the first has none.
    const std::string machine =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Larkspan\\Packwright]\n"
        "\"InstallPath\"=\"/opt/packwright\"\n";
    WriteFile(MachineFile(), machine);
    VCLRegister store(u"Packwright", true, RegistryRoot::LocalMachine);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.ReadString(u"InstallPath"), u"/opt/packwright");
    // Machine keys get no addresses written.
    EXPECT_FALSE(store.ValueExists(u"URL"));
    // Writes and deletes on a machine key fail. The file stays unchanged, and no lock file or user
    // file appears.
    EXPECT_FALSE(store.WriteString(u"InstallPath", u"/elsewhere"));
    EXPECT_EQ(store.WriteInteger(u"Style", 1), 0);
    EXPECT_FALSE(store.DeleteKey(u"Sub"));
    EXPECT_EQ(ReadFile(MachineFile()), machine);
    EXPECT_FALSE(std::filesystem::exists(MachineFile().string() + ".lock"));
    EXPECT_FALSE(std::filesystem::exists(UserFile()));

    // A key that the machine file does not contain does not open.
    EXPECT_FALSE(VCLRegister(u"Missing", true, RegistryRoot::LocalMachine).IsOpen());
}

TEST_F(SettingsStore, HomeConfigFolderServesWhenNoConfigHomeIsSet) {
    setenv("HOME", Root().c_str(), 1);
    // The empty case unsets XDG_CONFIG_HOME. A relative value is ignored, as the XDG Base
    // Directory specification requires. In both cases the file lands in .config under HOME.
    for (const char* configHome : {"", "relative/path"}) {
        // Each failure is tagged with the value being tried.
        SCOPED_TRACE(configHome);
        if (*configHome) {
            setenv("XDG_CONFIG_HOME", configHome, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        EXPECT_EQ(VCLRegister(u"Packwright", true).WriteInteger(u"Style", 2), 2);
        EXPECT_NE(ReadFile(Root() / ".config" / "Larkspan" / "registry.reg").find("\"Style\""),
                  std::string::npos);
    }
}
