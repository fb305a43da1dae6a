// The command line: what each argument asks for, and the window it makes.

#include "app/CommandLine.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

using Kind = CommandAction::Kind;

std::vector<CommandAction> Parse(const std::vector<std::string>& words, const XString& folder) {
    std::vector<XString> arguments;
    for (const std::string& word : words)
        arguments.push_back(Text(word));
    return ParseCommandLine(arguments, folder);
}

class CommandLineTest : public GuiTest {};

TEST_F(CommandLineTest, ArgumentsBecomeActionsInOrder) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    const XString folder = XString::FromOsName(temp.Path().native());
    struct Case {
        std::vector<std::string> words;
        std::vector<CommandAction> actions;
    };
    const Case cases[] = {
        {{"/i:C:/a.VOB|C:/b.VOB", "/o:D:/out.mpg", "/1", "/run", "/c"},
         {{Kind::Inputs, u"C:/a.VOB|C:/b.VOB"},
          {Kind::Outputs, u"D:/out.mpg"},
          {Kind::Join, {}},
          {Kind::Run, {}},
          {Kind::Close, {}}}},
        // Switches may start with '/', '\' or '-'; the first character of "i:" is not looked at.
        {{"xi:one", "\\run", "-c"}, {{Kind::Inputs, u"one"}, {Kind::Run, {}}, {Kind::Close, {}}}},
        // The later of npy and npn wins because both are applied in order.
        {{"-npy", "-npn"}, {{Kind::OverwriteYes, {}}, {Kind::OverwriteNo, {}}}},
        // Words compare with case; unknown and too short ones are ignored.
        {{"-RUN", "-C", "/", "-", "", "-i:", "-o:", "-x"}, {}},
        // A missing file is skipped, the first existing one counts, relative to the folder.
        {{Utf8(folder) + "/missing.vob", "a.vob", "-i:later"}, {{Kind::Inputs, a}}},
        {{"-i:first", "a.vob"}, {{Kind::Inputs, u"first"}}},
        // Several existing files (a launcher's %F) are all the inputs, in order.
        {{"b.vob", "-run", "missing.vob", Utf8(a), "-i:later"},
         {{Kind::Inputs, b + u"|" + a}, {Kind::Run, {}}}},
        // A folder is not a file.
        {{Utf8(folder)}, {}},
    };
    for (const Case& c : cases) {
        std::string joined;
        for (const std::string& word : c.words)
            joined += "[" + word + "] ";
        EXPECT_EQ(Parse(c.words, folder), c.actions) << joined;
    }
}

TEST_F(CommandLineTest, TheWindowAppliesTheActions) {
    const XString a = TouchFile("a.vob");
    const XString b = TouchFile("b.vob");
    auto w = MakeWindows(
        {"/i:" + Utf8(a) + "|" + Utf8(b), "/o:/elsewhere/out.mpg", "/1", "-npy", "-npn", "-RUN"});
    TMainForm& m = w->main;
    EXPECT_EQ(Utf8(m.OpenFileEdit.Text()), Utf8(a + u"|" + b));
    EXPECT_TRUE(m.CheckBox.Checked());
    // The explicit output wins over the suggestion and the join box's rewrite.
    EXPECT_EQ(Utf8(m.SaveFileEdit.Text()), "/elsewhere/out.mpg");
    EXPECT_FALSE(m.AskBeforeOverwrite());
    EXPECT_FALSE(m.OverwriteAnswer());
    EXPECT_EQ(Utf8(m.OpenDialog.InitialDir), temp.Path().string());
    EXPECT_EQ(Utf8(m.StatusBar.SimpleText()),
              "Check if the output file is correct (I added \".mpg\")");
    EXPECT_TRUE(m.ConvertButton.Enabled());
}

TEST_F(CommandLineTest, AnExistingFileAloneIsTheInput) {
    const XString a = TouchFile("a.vob");
    auto w = MakeWindows({"-c", Utf8(a)});
    EXPECT_EQ(Utf8(w->main.OpenFileEdit.Text()), Utf8(a));
    EXPECT_EQ(Utf8(w->main.SaveFileEdit.Text()), Utf8(a + u".mpg"));
}

}  // namespace
}  // namespace pwgui
