// The common file dialogs' data: the filter in their form, the options as
// their flags, the names they hand back; and what Execute does with a
// scripted answer and in terminal mode.

#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Application.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/windows/FileDialogParts.h"

namespace {

using namespace std::string_literals;

// Each UTF-16 unit is cast to one char, so embedded NULs survive, and the filter and buffer
// comparisons depend on them.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());  // the texts here are ASCII
}

// Narrows each text of the list in order and keeps the count.
std::vector<std::string> Narrow(const std::vector<XString>& texts) {
    std::vector<std::string> result;
    for (const XString& text : texts)
        result.push_back(Narrow(text.view()));
    return result;
}

// The "|" parts alternate between name and patterns. The expected form ends every part with a NUL
// and the whole list with one more, which is the lpstrFilter layout of OPENFILENAME. Empty input
// and a lone name with no pair give an empty string, not a bare terminator. The s suffix keeps the
// embedded NULs in the std::string.
TEST(FileDialogFilter, PairsBecomeTheDoubleNulList) {
    struct Case {
        const char16_t* filter;
        std::string expected;
    } cases[] = {
        {u"VOB, VRO|*.VOB;*.VRO|VOB|*.VOB|VRO|*.VRO|MPG|*.MPG|VCD DAT|*.DAT|All|*.*",
         "VOB, VRO\0*.VOB;*.VRO\0VOB\0*.VOB\0VRO\0*.VRO\0MPG\0*.MPG\0VCD DAT\0*.DAT\0All\0*.*\0\0"s},
        {u"MPG|*.MPG", "MPG\0*.MPG\0\0"s},
        // Blanks around the parts go; a pair without patterns shows everything.
        {u" Video | *.vob ; ;*.mpg |Odd||Lone", "Video\0*.vob;*.mpg\0Odd\0*.*\0\0"s},
        {u"", ""},
        {u"Lone", ""},
    };
    // The input is streamed into the failure message, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(vcl::win::DialogFilter(c.filter)), c.expected)
            << Narrow(std::u16string_view(c.filter));
}

// OFN_EXPLORER and OFN_NOCHANGEDIR are in both results although no option asks for them.
// ofOldStyleDialog adds no flag, so the Explorer style is kept.
TEST(FileDialogFlags, OptionsBecomeExplorerFlagsAndKeepTheCurrentFolder) {
    vcl::TOpenDialog open;
    open.SetOptions(
        {vcl::ofHideReadOnly, vcl::ofAllowMultiSelect, vcl::ofFileMustExist, vcl::ofEnableSizing});
    EXPECT_EQ(vcl::win::DialogFlags(open.Options()),
              static_cast<uint32_t>(OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                                    OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_ENABLESIZING));
    vcl::TSaveDialog save;
    save.SetOptions({vcl::ofOverwritePrompt, vcl::ofPathMustExist, vcl::ofOldStyleDialog});
    EXPECT_EQ(vcl::win::DialogFlags(save.Options()),
              static_cast<uint32_t>(OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT |
                                    OFN_PATHMUSTEXIST));
}

// The buffer follows the multi-select layout: a lone full path for one file, or a folder followed
// by names, each ending in a NUL, plus one final NUL. A lone "\0\0" gives no files.
TEST(FileDialogResult, OneNameOrAFolderWithNames) {
    struct Case {
        std::u16string buffer;
        std::vector<std::string> files;
    } cases[] = {
        {u"C:\\dvd\\VTS_01_1.VOB\0\0"s, {"C:\\dvd\\VTS_01_1.VOB"}},
        {u"C:\\dvd\0VTS_01_1.VOB\0VTS_01_2.VOB\0\0"s,
         {"C:\\dvd\\VTS_01_1.VOB", "C:\\dvd\\VTS_01_2.VOB"}},
        // A drive's root ends in its separator already.
        {u"D:\\\0A.VOB\0B.VOB\0\0"s, {"D:\\A.VOB", "D:\\B.VOB"}},
        // Names from elsewhere (a search, the recent places) come as full paths.
        {u"C:\\dvd\0A.VOB\0E:\\other\\B.VOB\0\\\\server\\share\\C.VOB\0\0"s,
         {"C:\\dvd\\A.VOB", "E:\\other\\B.VOB", "\\\\server\\share\\C.VOB"}},
        {u"\0\0"s, {}},
    };
    // The size passed counts the trailing NULs, which the s literal keeps in the u16string.
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(vcl::win::ChosenFiles(c.buffer.data(), c.buffer.size())), c.files)
            << Narrow(c.buffer);
}

// The hook stands in for the system dialog and fills Files. Execute then appends DefaultExt only
// to names without an extension: "movie" becomes "movie.MPG", "clip.mpg" is kept, and
// "out.d\movie" shows that a dot in a folder name does not count.
TEST(FileDialogExecute, AScriptedAnswerGetsTheDefaultExtension) {
    vcl::TSaveDialog dialog;
    dialog.DefaultExt = u"MPG";
    vcl::SetFileDialogHook([](vcl::TOpenDialog& asked) {
        asked.Files = {u"C:\\out\\movie", u"C:\\out\\clip.mpg", u"C:\\out.d\\movie"};
        return true;
    });
    const bool confirmed = dialog.Execute();
    // The hook is global, so it is cleared before any assertion can end the test.
    vcl::SetFileDialogHook(nullptr);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(Narrow(dialog.Files),
              (std::vector<std::string>{"C:\\out\\movie.MPG", "C:\\out\\clip.mpg",
                                        "C:\\out.d\\movie.MPG"}));
    // FileName is set from the first entry of Files.
    EXPECT_EQ(Narrow(dialog.FileName.view()), "C:\\out\\movie.MPG");
}

// In terminal mode Execute returns false without showing anything and leaves FileName as it was.
TEST(FileDialogExecute, TerminalModeCancelsWithoutADialog) {
    vcl::Application().SetTerminalMode(true);
    vcl::TOpenDialog dialog;
    dialog.FileName = u"kept.vob";
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(Narrow(dialog.FileName.view()), "kept.vob");
    // Terminal mode belongs to the whole application, so it is switched back for the tests that
    // follow.
    vcl::Application().SetTerminalMode(false);
}

}  // namespace
