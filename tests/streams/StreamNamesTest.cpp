// Name prefixes, device paths, the prompt through the dialog factory, attributes, identity.
#include "platform/os/PathRules.h"
#include "platform/win32/Win32File.h"
#include "streams/NamePrefixes.h"
#include "streams/OpenByName.h"
#include "streams/PathAttributes.h"
#include "streams/XMultiFileStream.h"
#include "streams/XOpenDialog.h"
#include "tests/streams/StreamTestSupport.h"
#include "tests/support/Command.h"

#include <sys/stat.h>
#include <unistd.h>

using streams_test::Pattern;
using streams_test::ScratchDir;
using streams_test::WriteBytes;

namespace {

// Only the exact forms give a nonzero kind: the physical-drive form needs its number and its
// capitals, the drive form and the volume form must not end in a backslash, and ordinary paths
// give 0; the second argument is where the name begins, so "ab" followed by a drive form gives 2
// from position 2.
TEST(StreamNames, PathKinds) {
    XString volume = u"\\\\?\\Volume{01234567-89ab-cdef-0123-456789abcdef}";
    // Asserting the length makes a mistyped volume literal fail here rather than as a wrong kind
    // below.
    ASSERT_EQ(volume.length(), 48u);
    struct Case {
        XString name;
        uint32_t kind;
    } cases[] = {
        {u"\\\\.\\PhysicalDrive0", 1},
        {u"\\\\.\\physicaldrive0", 0},
        {u"\\\\.\\PhysicalDrive", 0},
        {u"\\\\.\\D:", 2},
        {u"\\\\.\\D:\\", 0},
        {volume, 3},
        {volume + u"\\", 0},
        {u"C:\\x", 0},
        {u"/dev/sr0", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathKind(c.name, 0), c.kind) << c.name.ToOsName();
    EXPECT_EQ(PathKind(XString(u"ab") + u"\\\\.\\D:", 2), 2u);
    EXPECT_TRUE(IsDevicePath(u"/dev/sr0"));
    EXPECT_FALSE(IsDevicePath(u"/home/dev/x"));
}

// A prefix is the marker, an optional keyword and a parenthesised part: the window is 4 + 7 = 11
// characters, the two prefixes 9 and 18, and with false consecutive prefixes count together (9 +
// 18 = 27); an escaped closing parenthesis stays inside, and an unclosed, parenthesis-less, bare
// or absent prefix gives 0.
TEST(StreamNames, PrefixLengths) {
    XString window = u"\\\\#\\(2048,)C:\\a.vob";
    XString two = u"\\\\#\\(1,2)\\\\#\\ofd(T,*.vob,m)C:\\a.vob";
    EXPECT_EQ(PrefixLength(window, 0, true), 11u);
    EXPECT_EQ(PrefixLength(two, 0, false), 27u);
    EXPECT_EQ(PrefixLength(two, 0, true), 9u);
    EXPECT_EQ(PrefixLength(two, 9, true), 18u);
    EXPECT_EQ(PrefixLength(XString(u"\\\\#\\x(a\\)b)rest"), 0, true), 11u);  // \) stays inside
    for (const char16_t* malformed : {u"\\\\#\\(12", u"\\\\#\\abc", u"\\\\#", u"C:\\a.vob", u""})
        EXPECT_EQ(PrefixLength(malformed, 0, false), 0u);
    // Every leading prefix is removed, leaving the plain path.
    EXPECT_EQ(PathWithoutPrefixes(two), XString(u"C:\\a.vob"));
}

// The return is the index just past a range prefix; numbers take a 0x or a trailing h for
// hexadecimal (0x10 = 16, 20h = 32), a missing number becomes 0 and a third number is ignored; a
// keyword prefix or an unclosed one returns 0.
TEST(StreamNames, RangePrefixNumbers) {
    struct Case {
        XString name;
        uint32_t end;
        uint64_t start;
        uint64_t trim;
    } cases[] = {
        {u"\\\\#\\(2048,)x", 11, 2048, 0},
        {u"\\\\#\\(,4096)x", 11, 0, 4096},
        {u"\\\\#\\(0x10,20h)x", 14, 16, 32},
        {u"\\\\#\\(7)x", 7, 7, 0},
        {u"\\\\#\\()x", 6, 0, 0},
        {u"\\\\#\\(1,2,3)", 11, 1, 2},
        {u"\\\\#\\ofd(1,2)x", 0, 99, 99},
        {u"\\\\#\\(5", 0, 99, 99},
    };
    for (const Case& c : cases) {
        // The 99s show which cases leave start and trim untouched.
        uint64_t start = 99;
        uint64_t trim = 99;
        EXPECT_EQ(ParseRangePrefix(c.name, &start, &trim, 0), c.end) << c.name.ToOsName();
        EXPECT_EQ(start, c.start) << c.name.ToOsName();
        EXPECT_EQ(trim, c.trim) << c.name.ToOsName();
    }
}

class OpenFileStreamTest : public ::testing::Test {
  protected:
    // The factory is cleared after each test, so a scripted dialog cannot outlive the locals it
    // captured.
    void TearDown() override { SetOpenDialogFactory(nullptr); }
    ScratchDir dir;
};

// A window from 2048 in a 10000-byte file gives size 7952 and reads data[2048] at position 0,
// while Name has no prefix; a trim of 100 gives 9900, and the later window (10,) leaves 10000 - 10
// = 9990.
TEST_F(OpenFileStreamTest, WindowPrefixesOpenAWindow) {
    auto data = Pattern(10000, 3);
    WriteBytes(dir.Path("a.vob"), data);
    auto s = OpenFileStream(u"\\\\#\\(2048,)" + dir.Name("a.vob"), OpenMode::kReadShared, 0);
    ASSERT_NE(s->IsOpen(), nullptr);
    EXPECT_EQ(s->Size(), 7952u);
    EXPECT_EQ(s->Pos(), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(s->Read(&byte, 1, nullptr), 1u);
    EXPECT_EQ(byte, data[2048]);
    EXPECT_EQ(s->Name(), dir.Name("a.vob"));

    auto missing = OpenFileStream(u"\\\\#\\(16,)" + dir.Name("none.vob"), OpenMode::kReadShared, 0);
    EXPECT_EQ(missing->IsOpen(), nullptr);
    EXPECT_EQ(missing->lastError, win32::ERROR_FILE_NOT_FOUND);

    auto trimmed = OpenFileStream(u"\\\\#\\(,100)" + dir.Name("a.vob"), OpenMode::kReadShared, 0);
    EXPECT_EQ(trimmed->Size(), 9900u);
    // The later of two windows counts; unknown keywords and the joined stream's marker are skipped.
    auto later =
        OpenFileStream(u"\\\\#\\(1,1)\\\\#\\zz(q)\\\\#\\\\#\\(5,5)\\\\#\\(10,)" + dir.Name("a.vob"),
                       OpenMode::kReadShared, 0);
    EXPECT_EQ(later->Size(), 9990u);
    // What Describe writes opens the same window again.
    auto again = OpenFileStream(s->Describe(0x10), OpenMode::kReadShared, 0);
    EXPECT_EQ(again->Size(), 7952u);
}

// Each member keeps its own window: a.vob from 100 gives 900 bytes and b.vob with 50 trimmed gives
// 450.
TEST_F(OpenFileStreamTest, JoinedInputsKeepTheirMembersWindows) {
    WriteBytes(dir.Path("a.vob"), Pattern(1000, 1));
    WriteBytes(dir.Path("b.vob"), Pattern(500, 2));
    MultiFileStream<WinAPIFileStream> s(u"\\\\#\\(100,)" + dir.Name("a.vob"), OpenMode::kReadShared,
                                        0);
    s.AddFile(u"\\\\#\\(,50)" + dir.Name("b.vob"), OpenMode::kReadShared, 0);
    EXPECT_EQ(s.Size(), 900u + 450u);
}

// Records how the prompt configures the dialog and answers as told.
class ScriptedDialog : public XOpenDialog {
  public:
    // Records what the prompt passed to the dialog.
    struct Log {
        XString title, dir, fileName, filter;
        std::vector<uint8_t> options;
    };
    // confirm becomes Execute's answer and files is what GetFiles returns.
    ScriptedDialog(Log& log, bool confirm, XString files)
        : log_(log), confirm_(confirm), files_(std::move(files)) {}
    void SetTitle(const XString& title) override { log_.title = title; }
    void SetInitialDir(const XString& path) override { log_.dir = path; }
    XString GetFiles() override { return files_; }
    void SetFileName(const XString& name) override { log_.fileName = name; }
    void SetFilter(const XString& filter) override {
        log_.filter = filter;
        MarkFilterSet();
    }
    void SetFilterIndex(int) override {}
    int GetFilterIndex() override { return 1; }
    void AddOption(uint8_t bit) override { log_.options.push_back(bit); }
    bool Execute() override { return confirm_; }

  private:
    Log& log_;
    bool confirm_;
    XString files_;
};

// From the ofd prefix the prompt takes the title, builds the filter from the pattern plus an
// all-files entry, sets the leaf as the file name and its folder as the starting directory, and
// turns m into multi-select; opening the same name then applies the (16,) window to the chosen
// 64-byte file, giving 48.
TEST_F(OpenFileStreamTest, PromptAsksTheInstalledDialog) {
    WriteBytes(dir.Path("chosen.vob"), Pattern(64, 1));
    ScriptedDialog::Log log;
    SetOpenDialogFactory(
        [&] { return std::make_unique<ScriptedDialog>(log, true, dir.Name("chosen.vob")); });
#ifdef _WIN32
    XString name = u"\\\\#\\(16,)\\\\#\\OFD(Pick one,*.vob,m)D:\\media\\dvd\\VTS_01_1.VOB";
    const XString folder = u"D:\\media\\dvd";
#else
    XString name = u"\\\\#\\(16,)\\\\#\\OFD(Pick one,*.vob,m)/media/dvd/VTS_01_1.VOB";
    const XString folder = u"/media/dvd";
#endif
    EXPECT_EQ(PromptForFile(name), dir.Name("chosen.vob"));
    EXPECT_EQ(log.title, XString(u"Pick one"));
    EXPECT_EQ(log.filter, XString(u"*.vob|*.vob|*.*|*.*|"));
    EXPECT_EQ(log.fileName, XString(u"VTS_01_1.VOB"));
    EXPECT_EQ(log.dir, folder);
    EXPECT_EQ(log.options, std::vector<uint8_t>{XOpenDialog::kAllowMultiSelect});

    auto s = OpenFileStream(name, OpenMode::kReadShared, 0);
    ASSERT_NE(s->IsOpen(), nullptr);
    EXPECT_EQ(s->Size(), 48u);  // the window applies to the chosen file

    ScriptedDialog::Log bare;
    // A dialog that is cancelled yields an empty name, an empty ofd part gives only the all-files
    // filter, and a name without ofd is not prompted for at all.
    SetOpenDialogFactory([&] { return std::make_unique<ScriptedDialog>(bare, false, XString()); });
    EXPECT_EQ(PromptForFile(u"\\\\#\\ofd()x.vob"), XString());
    EXPECT_EQ(bare.filter, XString(u"*.*|*.*|"));
    EXPECT_EQ(PromptForFile(u"\\\\#\\(1,2)x.vob"), XString());  // no ofd prefix: no dialog
}

// With no factory installed, the prompt counts as cancelled and opening the name fails with path
// not found instead of falling back to the path after the prefix.
TEST_F(OpenFileStreamTest, WithoutADialogThePromptCountsAsCancelled) {
    WriteBytes(dir.Path("x.vob"), Pattern(8, 1));
    XString name = u"\\\\#\\ofd(T)" + dir.Name("x.vob");
    EXPECT_EQ(PromptForFile(name), XString());
    auto s = OpenFileStream(name, OpenMode::kReadShared, 0);
    EXPECT_EQ(s->IsOpen(), nullptr);
    EXPECT_EQ(s->lastError, win32::ERROR_PATH_NOT_FOUND);
}

// A zero attribute set on a missing name reports success because nothing is applied, while a real
// set fails and a read gives INVALID_FILE_ATTRIBUTES; the archive bit is masked out after marking
// the file read-only.
TEST_F(OpenFileStreamTest, AttributesThroughNames) {
    WriteBytes(dir.Path("f.vob"), Pattern(8, 1));
    // Windows marks every new file for the next backup.
    const win32::DWORD fresh =
        os::kDriveRoots ? win32::FILE_ATTRIBUTE_ARCHIVE : win32::FILE_ATTRIBUTE_NORMAL;
    EXPECT_EQ(GetPathAttributes(dir.Name("f.vob")), fresh);
    EXPECT_TRUE(SetPathAttributes(dir.Name("f.vob"), win32::FILE_ATTRIBUTE_READONLY));
    // Wine keeps the archive mark that Windows drops here.
    EXPECT_EQ(GetPathAttributes(dir.Name("f.vob")) & ~win32::FILE_ATTRIBUTE_ARCHIVE,
              win32::FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(SetPathAttributes(dir.Name("missing"), 0));  // 0 changes nothing
    EXPECT_FALSE(SetPathAttributes(dir.Name("missing"), win32::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetPathAttributes(dir.Name("missing")), win32::INVALID_FILE_ATTRIBUTES);
}

// Links and .. are resolved and range prefixes ignored before comparing, and a name that does not
// exist yet never matches an existing file.
TEST_F(OpenFileStreamTest, SameFileFollowsLinksAndIgnoresPrefixes) {
    WriteBytes(dir.Path("in.vob"), Pattern(8, 1));
    WriteBytes(dir.Path("other.vob"), Pattern(8, 1));
    const bool haveLink = pwtest::TryCreateSymlink(dir.Path("in.vob"), dir.Path("link.vob"));
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("sub")));
    XString in = dir.Name("in.vob");
    EXPECT_TRUE(IsSameFile(in, in));
    if (haveLink) {  // else see kNoSymlinksReason
        EXPECT_TRUE(IsSameFile(in, dir.Name("link.vob")));
    }
    EXPECT_TRUE(IsSameFile(in, dir.Name("sub/../in.vob")));
    EXPECT_TRUE(IsSameFile(u"\\\\#\\(4,)" + in, in));
    EXPECT_FALSE(IsSameFile(in, dir.Name("other.vob")));
    EXPECT_FALSE(IsSameFile(in, dir.Name("new.mpg")));  // an output that does not exist yet
}

TEST(StreamNames, CaseInsensitiveNames) {
    // Only case is ignored, so a name one character shorter does not match.
    EXPECT_TRUE(NamesEqualIgnoringCase(u"/A/b.VOB", u"/a/B.vob"));
    EXPECT_FALSE(NamesEqualIgnoringCase(u"/a/b.vob", u"/a/b.vo"));
}

}  // namespace
