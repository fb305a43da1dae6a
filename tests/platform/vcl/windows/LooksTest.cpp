// The looks by name: what a switch changes, and what an unknown name leaves.

#include "platform/vcl/MessageBox.h"
#include "platform/vcl/StyleManager.h"
#include "platform/vcl/windows/Win32Internal.h"

#include <gtest/gtest.h>

namespace {

// Reads the colour back from the brush's LOGBRUSH, so the test checks the brush actually handed
// out and not only the look's fields.
COLORREF BrushColour(HBRUSH brush) {
    LOGBRUSH logBrush{};
    GetObjectW(brush, sizeof logBrush, &logBrush);
    return logBrush.lbColor;
}

class LooksTest : public ::testing::Test {
  protected:
    // The style is shared across the whole program, so each test goes back to the native look.
    void TearDown() override { vcl::TStyleManager::SetStyle(vcl::TStyleManager::kNative); }
};

// Every successful switch adds exactly one to SwitchCount and updates the active name, the current
// look and both brushes. The native look uses the system's button-face and window colours.
TEST_F(LooksTest, EachNameGivesItsColours) {
    struct Case {
        const char16_t* name;
        bool dark;
        COLORREF window;
        COLORREF field;
    } cases[] = {
        {vcl::TStyleManager::kModernDark, true, RGB(0x20, 0x20, 0x20), RGB(0x2b, 0x2b, 0x2b)},
        {vcl::TStyleManager::kModernLight, false, RGB(0xf3, 0xf3, 0xf3), RGB(0xff, 0xff, 0xff)},
        {vcl::TStyleManager::kNative, false, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOW)},
    };
    for (const Case& c : cases) {
        const int before = vcl::TStyleManager::SwitchCount();
        ASSERT_TRUE(vcl::TStyleManager::SetStyle(c.name));
        EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before + 1);
        EXPECT_TRUE(vcl::TStyleManager::ActiveStyleName() == c.name);
        const vcl::win::Look& look = vcl::win::CurrentLook();
        EXPECT_EQ(look.dark, c.dark);
        EXPECT_EQ(look.window, c.window);
        EXPECT_EQ(look.field, c.field);
        // Text colour must differ from the window colour in every look.
        EXPECT_NE(look.text, look.window);
        EXPECT_EQ(BrushColour(vcl::win::WindowBrush()), c.window);
        EXPECT_EQ(BrushColour(vcl::win::FieldBrush()), c.field);
    }
}

TEST_F(LooksTest, AnUnknownNameIsReportedAndChangesNothing) {
    ASSERT_TRUE(vcl::TStyleManager::SetStyle(vcl::TStyleManager::kModernDark));
    const int before = vcl::TStyleManager::SwitchCount();
    std::vector<vcl::MessageBoxRequest> boxes;
    // The hook takes the box instead of showing it and answers IDOK. The earlier hook is returned
    // so it can be put back.
    const auto previous = vcl::SetMessageBoxHook([&](const vcl::MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    // The unknown name fails and reports exactly one error box. The count, name, look and brush of
    // the dark style stay as they were.
    EXPECT_FALSE(vcl::TStyleManager::SetStyle(u"Windows11 Modern Purple"));
    vcl::SetMessageBoxHook(previous);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text == u"Style 'Windows11 Modern Purple' not found");
    EXPECT_EQ(boxes[0].flags, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(vcl::TStyleManager::SwitchCount(), before);
    EXPECT_TRUE(vcl::TStyleManager::ActiveStyleName() == vcl::TStyleManager::kModernDark);
    EXPECT_TRUE(vcl::win::CurrentLook().dark);
    EXPECT_EQ(BrushColour(vcl::win::WindowBrush()), RGB(0x20, 0x20, 0x20));
}

}  // namespace
