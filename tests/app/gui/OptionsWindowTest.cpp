// The options window: what it shows from the settings, what it stores at
// exit, and the style it posts to the main window when it closes.

#include <QRadioButton>
#include <QTest>

#include "platform/settings/StoreHealth.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/StyleManager.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

using OptionsWindowTest = GuiTest;

// Ten switch boxes; both the names table and Boxes below depend on this count.
constexpr int kBoxes = 10;

// Setting names in the same order as CB1 to CB10, so index n names the switch behind Boxes(o, n).
// Index 7 is PrivateStream1Packets (CB8) and index 9 is CloseGaps (CB10), which the write-back
// test turns off.
const char16_t* const kSwitchNames[kBoxes] = {
    u"Extract.PackHeaders",    u"Extract.SystemHeaders",         u"Extract.ProgramStreamMapPackets",
    u"Extract.VideoPackets",   u"Extract.AudioPackets",          u"Extract.DataPackets",
    u"Extract.PaddingPackets", u"Extract.PrivateStream1Packets", u"Extract.PrivateStream2Packets",
    u"Extract.CloseGaps"};

// Maps a zero-based index to CB1 to CB10 in order. n must lie in 0 to kBoxes-1, because the array
// is indexed directly.
vcl::TCheckBox* Boxes(TOptionsForm& o, int n) {
    vcl::TCheckBox* boxes[kBoxes] = {&o.CB1, &o.CB2, &o.CB3, &o.CB4, &o.CB5,
                                     &o.CB6, &o.CB7, &o.CB8, &o.CB9, &o.CB10};
    return boxes[n];
}

// With no stored values, all ten boxes start checked and the style index is 0, which is Auto.
TEST_F(OptionsWindowTest, CleanProfileShowsEverySwitchOnAndAuto) {
    auto w = MakeWindows();
    TOptionsForm& o = w->options;
    EXPECT_EQ(Utf8(o.Caption()), "Options");
    EXPECT_EQ(Utf8(o.GroupBox.Caption()),
              "Put following data (if available) in the resulting MPG file(s):");
    EXPECT_EQ(Utf8(o.CB8.Caption()), "Private Stream1 Packets");
    EXPECT_EQ(Utf8(o.CB10.Caption()), "Close gaps where clocks restart");
    EXPECT_EQ(Utf8(o.RadioGroup.Caption()), "GUI Style:");
    for (int n = 0; n < kBoxes; ++n)
        EXPECT_TRUE(Boxes(o, n)->Checked()) << n;
    EXPECT_EQ(o.RadioGroup.ItemIndex(), 0);
}

TEST_F(OptionsWindowTest, StoredValuesAreShownAndWrittenBackAtExit) {
    // Values are stored before the windows are made, because the window reads them when it is
    // created.
    StoreInteger(u"Style", 2);
    StoreBool(u"Extract.AudioPackets", false);
    auto w = MakeWindows();
    EXPECT_EQ(w->options.RadioGroup.ItemIndex(), 2);
    EXPECT_FALSE(w->options.CB5.Checked());
    EXPECT_TRUE(w->options.CB4.Checked());

    // Box 5 goes back on and boxes 8 and 10 go off, so the stored file ends with exactly indexes 7
    // and 9 off.
    w->options.CB5.SetChecked(true);
    w->options.CB8.SetChecked(false);
    w->options.CB10.SetChecked(false);
    // The job reads the boxes as they are now.
    EXPECT_FALSE(w->main.Switches().PrivateStream1Packets);
    EXPECT_TRUE(w->main.Switches().AudioPackets);
    EXPECT_FALSE(w->main.Switches().CloseGaps);
    // Destroying the windows is the exit that writes the boxes and the style back to the settings.
    w.reset();

    for (int n = 0; n < kBoxes; ++n) {
        // The default passed to ReadBool is the opposite of the expected value, so a key that was
        // never written makes the check fail.
        const bool off = n == 7 || n == 9;
        EXPECT_EQ(ReadBool(kSwitchNames[n], off), !off) << Utf8(kSwitchNames[n]);
    }
    EXPECT_FALSE(ReadBool(u"Extract.PrivateStream1Packets", true));
    EXPECT_TRUE(ReadBool(u"Extract.PrivateStream2Packets", false));
    // -99 is not a valid index, so reading 2 proves the style was written.
    EXPECT_EQ(ReadInteger(u"Style", -99), 2);
}

// Traced cases: a stored 7 is shown and stored as 3, a stored -4 becomes -1, and 3 stays 3.
TEST_F(OptionsWindowTest, OutOfRangeStylesAreClampedAndWrittenBackClamped) {
    struct Case {
        int32_t stored;
        int shown;
    };
    for (const Case c : {Case{7, 3}, Case{-4, -1}, Case{3, 3}}) {
        StoreInteger(u"Style", c.stored);
        // Fresh windows are made in each round so the newly stored value is read at creation.
        auto w = MakeWindows();
        EXPECT_EQ(w->options.RadioGroup.ItemIndex(), c.shown) << c.stored;
        w.reset();
        EXPECT_EQ(ReadInteger(u"Style", -99), c.shown) << c.stored;
    }
}

TEST_F(OptionsWindowTest, StyleIsPostedOnlyWhenChangedAndAppliedOnceAfterTheWindowHasGone) {
    auto w = MakeWindows();
    TOptionsForm& o = w->options;
    // A known starting style is applied, and the baseline switch count is taken after it.
    ApplyStyle(1);
    const int before = vcl::TStyleManager::SwitchCount();

    // Opened and closed without touching the style: nothing is posted.
    WhenShownModally(o, [&] { o.Close(); });
    // O1 opens the options window modally, and the callback registered just above runs while it is
    // shown.
    w->main.O1.Click();
    // Posted events are drained, so any queued style change would already have raised the count
    // here.
    vcl::Application().ProcessMessages();
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before);

    // Dark, then Auto again before closing: the index is compared at close only.
    WhenShownModally(o, [&] {
        QTest::mouseClick(o.RadioGroup.ItemWidget(2), Qt::LeftButton);
        QTest::mouseClick(o.RadioGroup.ItemWidget(0), Qt::LeftButton);
        o.Close();
    });
    w->main.O1.Click();
    vcl::Application().ProcessMessages();
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before);

    // Dark chosen: the switch happens after the window has gone, once.
    bool switchedWhileOpen = false;
    WhenShownModally(o, [&] {
        QTest::mouseClick(o.RadioGroup.ItemWidget(2), Qt::LeftButton);
        // Events are drained while the window is still open; if the click applied the style at
        // once, the count would already differ.
        vcl::Application().ProcessMessages();
        switchedWhileOpen = vcl::TStyleManager::SwitchCount() != before;
        o.Close();
    });
    w->main.O1.Click();
    EXPECT_FALSE(switchedWhileOpen);
    EXPECT_FALSE(o.Showing());
    // O1.Click has returned and the window is hidden, yet the count is unchanged, because the
    // switch is only queued.
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before);
    vcl::Application().ProcessMessages();
    // The next event pass applies the queued style, raising the count by exactly one.
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before + 1);
    EXPECT_EQ(Utf8(vcl::TStyleManager::ActiveStyleName()), "Windows11 Modern Dark");

    // The same style again changes nothing.
    ApplyStyle(2);
    // Dark is already active, so applying index 2 leaves the count as it was.
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before + 1);
}

// Settings that cannot be stored: the window says that changes will not be kept.
TEST_F(OptionsWindowTest, ShowsWhenChangesWillNotBeKept) {
    // Clears earlier store failures so the note starts hidden.
    settings::ResetStoreHealth();
    auto w = MakeWindows();
    TOptionsForm& o = w->options;
    // Whether the note is on show while the window is open.
    auto noteShown = [&o] {
        bool shown = false;
        WhenShownModally(o, [&] {
            shown = o.NotKeptLabel.Visible();
            o.Close();
        });
        // The callback reads the label's visibility and then closes the window, so ShowModal
        // returns.
        o.ShowModal();
        return shown;
    };
    EXPECT_FALSE(noteShown());

    // A directory put in place of the store's lock file makes the next store fail. The failure
    // message goes to standard error, which is captured.
    const auto lock = temp / "config" / "Larkspan" / "registry.reg.lock";
    std::filesystem::remove(lock);
    std::filesystem::create_directory(lock);
    testing::internal::CaptureStderr();
    StoreInteger(u"Style", 2);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("changes are not kept"), std::string::npos) << errors;
    EXPECT_TRUE(noteShown());
    EXPECT_NE(Utf8(o.NotKeptLabel.Caption()).find("changes will not"), std::string::npos);
    // Clears the failure state so it does not reach later tests.
    settings::ResetStoreHealth();
}

TEST_F(OptionsWindowTest, StyleIndexesMapToTheThreeStyles) {
    // No desktop answers in a test: Auto means light.
    EXPECT_EQ(StyleNameForIndex(0), vcl::TStyleManager::kModernLight);
    EXPECT_EQ(StyleNameForIndex(1), vcl::TStyleManager::kModernLight);
    EXPECT_EQ(StyleNameForIndex(2), vcl::TStyleManager::kModernDark);
    // Any index outside 0 to 2 gives the native style, including the clamped values 3 and -1.
    for (int32_t index : {3, 9, -1})
        EXPECT_EQ(StyleNameForIndex(index), vcl::TStyleManager::kNative);
}

}  // namespace
}  // namespace pwgui
