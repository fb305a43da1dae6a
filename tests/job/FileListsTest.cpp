#include "job/FileLists.h"
#include "platform/os/PathRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The cases are written with '/'; a Windows build's names use '\\', so they
// are turned on the way in and back on the way out. Name prefixes ("\\#\(...)")
// stay as they are.
std::string Swapped(std::string text, char from, char to) {
    if (os::kPathSeparator == u'/') return text;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 4, "\\\\#\\") == 0) {
            const size_t close = text.find(')', i);
            if (close == std::string::npos) break;
            i = close;
        } else if (text[i] == from) {
            text[i] = to;
        }
    }
    return text;
}

XString X(const std::string& text) {
    return XString::FromUtf8(Swapped(text, '/', '\\'));
}

std::string Posix(const XString& name) {
    return Swapped(name.ToUtf8(), '\\', '/');
}

std::vector<std::string> Names(const FileLists& lists, int32_t count, bool outputs) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < count; ++i)
        names.push_back(Posix((outputs ? lists.OutputName(i) : lists.InputName(i))));
    return names;
}

TEST(CleanFileList, TrimsThenDropsOneSeparatorAtEachEnd) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"|a.vob|b.vob|", "a.vob|b.vob"},
        {" |a.vob", "a.vob"},
        {"\t a.vob \r\n", "a.vob"},
        {"||a.vob||", "|a.vob|"},
        {"|", ""},
        {"", ""},
        {"a.vob||b.vob", "a.vob||b.vob"},
    };
    for (const auto& [text, clean] : cases)
        EXPECT_EQ(Posix(CleanFileList(X(text))), clean) << "text '" << text << "'";
}

struct ListCase {
    std::string inputs;
    std::string outputs;
    bool join;
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;  // OutputName(0 .. OutputCount-1)
};

TEST(FileLists, CountsAndNames) {
    const std::vector<ListCase> cases = {
        {"|a.vob|b.vob|", "", false, {"a.vob", "b.vob"}, {"a.vob.mpg", "b.vob.mpg"}},
        {"a.vob||b.vob", "x|y|z", false, {"a.vob", "", "b.vob"}, {"x", "y", "z"}},
        {" |a.vob", "", false, {"a.vob"}, {"a.vob.mpg"}},
        {" /v/a.vob | /v/b.vob ",
         " /o/a.mpg |",
         false,
         {"/v/a.vob", "/v/b.vob"},
         {"/o/a.mpg", "/o/b.vob.mpg"}},
        // Beyond the output entries: the first output's folder, the input's file name.
        {"/d/1.vob|/d/2.vob|/d/3.vob",
         "/out/first.mpg",
         false,
         {"/d/1.vob", "/d/2.vob", "/d/3.vob"},
         {"/out/first.mpg", "/out/2.vob.mpg", "/out/3.vob.mpg"}},
        // A first output in the root: the folder keeps its separator, so it doubles.
        {"/d/1.vob|/d/2.vob",
         "/first.mpg",
         false,
         {"/d/1.vob", "/d/2.vob"},
         {"/first.mpg", "//2.vob.mpg"}},
        // A first output without a folder: the derived names lie below a folder of its name.
        {"/d/1.vob|/d/2.vob",
         "first.mpg",
         false,
         {"/d/1.vob", "/d/2.vob"},
         {"first.mpg", "first.mpg/2.vob.mpg"}},
        // Name prefixes stay with the input, never in an output name.
        {"\\\\#\\(2048,)/v/a.vob|\\\\#\\ofd(Pick,*.vob,m)\\\\#\\(,8)b.vob",
         "",
         false,
         {"\\\\#\\(2048,)/v/a.vob", "\\\\#\\ofd(Pick,*.vob,m)\\\\#\\(,8)b.vob"},
         {"/v/a.vob.mpg", "b.vob.mpg"}},
        {"/v/a.vob|\\\\#\\(2048,)/v/b.vob",
         "/o/a.mpg",
         false,
         {"/v/a.vob", "\\\\#\\(2048,)/v/b.vob"},
         {"/o/a.mpg", "/o/b.vob.mpg"}},
        // Joined: one output, the first output entry.
        {"a|b|c|d|e", "/o/all.mpg|/o/x.mpg", true, {"a", "b", "c", "d", "e"}, {"/o/all.mpg"}},
        {"", "/o/all.mpg", true, {}, {}},
        {"", "", false, {}, {}},
        {" | ", "x", false, {}, {}},
    };
    for (const ListCase& c : cases) {
        const FileLists lists{X(c.inputs), X(c.outputs), c.join};
        const std::string label = "inputs '" + c.inputs + "' outputs '" + c.outputs + "'";
        EXPECT_EQ(lists.InputCount(), static_cast<int32_t>(c.inputNames.size())) << label;
        EXPECT_EQ(Names(lists, lists.InputCount(), false), c.inputNames) << label;
        EXPECT_EQ(lists.OutputCount(), static_cast<int32_t>(c.outputNames.size())) << label;
        EXPECT_EQ(Names(lists, lists.OutputCount(), true), c.outputNames) << label;
        EXPECT_EQ(Posix(lists.InputName(lists.InputCount())), "") << label;
    }
}

TEST(FileLists, JoinedOutputNameIsTheSameForEveryIndex) {
    const FileLists lists{X("a|b|c|d|e"), X("/o/all.mpg"), true};
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Posix(lists.OutputName(i)), "/o/all.mpg");
}

TEST(FileLists, DefaultOutputList) {
    EXPECT_EQ(Posix(DefaultOutputList({X("/v/VTS_01_1.VOB|/v/VTS_01_2.VOB"), X("old"), false})),
              "/v/VTS_01_1.VOB.mpg|/v/VTS_01_2.VOB.mpg");
    EXPECT_EQ(Posix(DefaultOutputList({X("/v/VTS_01_1.VOB|/v/VTS_01_2.VOB"), X(""), true})),
              "/v/VTS_01_1.VOB.mpg");
    EXPECT_EQ(Posix(DefaultOutputList({X(""), X("old"), false})), "");
    EXPECT_EQ(Posix(DefaultOutputList({X("\\\\#\\(2048,)/v/a.vob"), X(""), false})),
              "/v/a.vob.mpg");
}

TEST(FileLists, JoinToggleRewritesTheOutputList) {
    // Checked: the first output alone.
    EXPECT_EQ(Posix(OutputListAfterJoinToggle({X("/v/a|/v/b|/v/c"), X("/o/a.mpg|/o/b.mpg"), true})),
              "/o/a.mpg");
    // Unchecked: one name per input, the missing ones derived from the first output's folder.
    EXPECT_EQ(Posix(OutputListAfterJoinToggle({X("/v/a|/v/b|/v/c"), X("/o/a.mpg"), false})),
              "/o/a.mpg|/o/b.mpg|/o/c.mpg");
    // Unchecked with an emptied output field: the default names.
    EXPECT_EQ(Posix(OutputListAfterJoinToggle({X("/v/a|/v/b"), X(""), false})),
              "/v/a.mpg|/v/b.mpg");
}

TEST(FileLists, SaveDialog) {
    const SaveDialogStart start =
        SaveDialogStartFor({X("/v/a|/v/b"), X("/o/x.mpg|/p/y.mpg"), false});
    EXPECT_EQ(Posix(start.fileName), "x.mpg");
    EXPECT_EQ(Posix(start.folder), "/o");

    // One input, or joined: the chosen name alone.
    EXPECT_EQ(Posix(OutputListAfterSaveDialog({X("/v/a"), X("/o/x.mpg"), false}, X("/n/c.mpg"))),
              "/n/c.mpg");
    EXPECT_EQ(
        Posix(OutputListAfterSaveDialog({X("/v/a|/v/b"), X("/o/x.mpg"), true}, X("/n/c.mpg"))),
        "/n/c.mpg");
    // Several outputs: the chosen name first, the others in the chosen folder.
    EXPECT_EQ(Posix(OutputListAfterSaveDialog({X("/v/a|/v/b|/v/c"), X("/o/x|/o/y|/o/z"), false},
                                              X("/n/first.mpg"))),
              "/n/first.mpg|/n/b.mpg|/n/c.mpg");
}

}  // namespace
