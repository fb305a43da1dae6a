// The Windows shell as the program asks it: the apps' mode from the user's
// AppsUseLightTheme value, and the browser and Explorer actions.

#include "platform/shell/Desktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kPersonalize[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Sets or removes the user's value for one test, and puts back what was there.
class AppsModeTest : public ::testing::Test {
  protected:
    // Records the value only when it exists as a REG_DWORD. Otherwise saved_ stays empty, and
    // TearDown then deletes whatever the test left, returning the user to having no value.
    void SetUp() override {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                         nullptr, &value, &size) == ERROR_SUCCESS)
            saved_ = value;
    }
    // TearDown runs even after a failed expectation, so the user's real setting is restored
    // whatever the test body did.
    void TearDown() override { Set(saved_); }

    // An engaged optional writes that DWORD and an empty one removes the value. A failed write is
    // a fatal failure, but inside a helper it ends only Set, not the calling test.
    static void Set(std::optional<DWORD> light) {
        if (light) {
            ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme",
                                      REG_DWORD, &*light, sizeof *light),
                      ERROR_SUCCESS);
        } else {
            // The result is not checked, because an absent value is already the state asked for.
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
        }
    }

  private:
    // This stays empty when the user had no AppsUseLightTheme value before the test.
    std::optional<DWORD> saved_;
};

// The three cases run in order: 0 gives Dark, 1 gives Light, and no value at all gives NoAnswer
// rather than some default scheme.
TEST_F(AppsModeTest, FollowsAppsUseLightTheme) {
    Set(0);
    EXPECT_EQ(shell::DesktopColorScheme(), shell::ColorScheme::Dark);
    Set(1);
    EXPECT_EQ(shell::DesktopColorScheme(), shell::ColorScheme::Light);
    Set(std::nullopt);
    EXPECT_EQ(shell::DesktopColorScheme(), shell::ColorScheme::NoAnswer);
}

TEST(ShellActions, ReachTheTestSinkInsteadOfTheShell) {
    std::vector<std::string> seen;
    shell::SetDesktopActionsForTesting([&](const char* action, const XString& target) {
        std::string line(action);
        line += ' ';
        line += target.ToUtf8();
        seen.push_back(line);
    });
    shell::OpenUrl(u"https://example.org");
    shell::ShowInFileManager(u"C:\\dumps\\x.dmp");
    shell::SetDesktopActionsForTesting({});
    EXPECT_EQ(seen, (std::vector<std::string>{"open-url https://example.org",
                                              "show-item C:\\dumps\\x.dmp"}));
}

TEST(ShellActions, HighContrastIsAnswered) {
    EXPECT_TRUE(shell::DesktopHighContrast().has_value());
}

}  // namespace
