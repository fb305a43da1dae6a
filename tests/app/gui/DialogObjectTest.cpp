// The open-dialog object the streams ask through, and the dialogs' filters
// in the toolkit's syntax.

#include "app/VCLXOpenDialog.h"
#include "streams/OpenByName.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

using DialogObjectTest = GuiTest;

TEST_F(DialogObjectTest, GetFilesJoinsTheChosenPathsInOrder) {
    // A dialog made without a platform dialog owns its own; with no queued answer the fixture's
    // hook returns false, as for Cancel.
    VCLXOpenDialog dialog;
    EXPECT_TRUE(dialog.OwnsDialog());
    EXPECT_FALSE(dialog.Execute());  // cancelled

    // Each Execute takes one queued answer, and GetFiles joins its paths with '|' in the order
    // chosen.
    dialogAnswers.push_back({u"/a/one.vob"});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Utf8(dialog.GetFiles()), "/a/one.vob");

    dialogAnswers.push_back({u"/a/one.vob", u"/b/two.vob", u"/c/three.vob"});
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(Utf8(dialog.GetFiles()), "/a/one.vob|/b/two.vob|/c/three.vob");
}

TEST_F(DialogObjectTest, OptionsAndFilterFlag) {
    vcl::TOpenDialog platformDialog;
    {
        VCLXOpenDialog dialog(&platformDialog);
        EXPECT_FALSE(dialog.OwnsDialog());
        const uint32_t before = platformDialog.Options();
        // An option value the wrapper does not map leaves the platform dialog's options unchanged;
        // kAllowMultiSelect maps to ofAllowMultiSelect.
        dialog.AddOption(25);
        EXPECT_EQ(platformDialog.Options(), before);
        dialog.AddOption(XOpenDialog::kAllowMultiSelect);
        EXPECT_TRUE(platformDialog.HasOption(vcl::ofAllowMultiSelect));

        // SetFilter raises the flag and only ClearFilterWasSet lowers it.
        EXPECT_FALSE(dialog.FilterWasSet());
        dialog.SetFilter(u"VOB|*.VOB");
        EXPECT_TRUE(dialog.FilterWasSet());
        dialog.ClearFilterWasSet();
        EXPECT_FALSE(dialog.FilterWasSet());
        dialog.SetFilterIndex(2);
        EXPECT_EQ(dialog.GetFilterIndex(), 2);
    }
    // The wrapper did not own the platform dialog, so the filter it set is still there after the
    // wrapper is destroyed.
    EXPECT_EQ(Utf8(platformDialog.Filter), "VOB|*.VOB");  // still there: not owned
}

TEST_F(DialogObjectTest, TheStreamsPromptGoesThroughTheInstalledFactory) {
    InstallOpenDialogFactory();
    dialogAnswers.push_back({u"/x/one.vob", u"/x/two.vob"});
    // The title inside the parentheses reaches the dialog, and the factory is removed before the
    // checks so that a failing check does not leave it installed.
    const XString files = PromptForFile(u"\\\\#\\ofd(Pick titles,*.VOB,m)/media/dvd/VTS_01_1.VOB");
    SetOpenDialogFactory(nullptr);
    EXPECT_EQ(Utf8(files), "/x/one.vob|/x/two.vob");
    ASSERT_EQ(dialogTitles.size(), 1u);
    EXPECT_EQ(dialogTitles[0], "Pick titles");
}

TEST(DialogFilters, WindowsPairsBecomeToolkitFilters) {
    // Each description|patterns pair becomes one filter whose ';'-separated patterns appear
    // space-separated in parentheses; "*.*" becomes "*".
    const std::vector<XString> filters = vcl::ToolkitNameFilters(
        u"VOB, VRO|*.VOB;*.VRO|VOB|*.VOB|VRO|*.VRO|MPG|*.MPG|VCD DAT|*.DAT|All|*.*");
    std::vector<std::string> text;
    for (const XString& f : filters)
        text.push_back(Utf8(f));
    EXPECT_EQ(text,
              (std::vector<std::string>{"VOB, VRO (*.VOB *.VRO)", "VOB (*.VOB)", "VRO (*.VRO)",
                                        "MPG (*.MPG)", "VCD DAT (*.DAT)", "All (*)"}));
    // A description without patterns, and a dangling description, are handled.
    EXPECT_EQ(vcl::ToolkitNameFilters(u"Odd||Lone").size(), 1u);
    EXPECT_TRUE(vcl::ToolkitNameFilters(u"").empty());
}

}  // namespace
}  // namespace pwgui
