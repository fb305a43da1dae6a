// Where a message box goes before any window: to the tests' hook with
// everything the caller gave, or to the terminal.

#include <gtest/gtest.h>

#include <io.h>

#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"

namespace {

TEST(MessageBoxRouting, TheHookGetsTheRequestAndAnswersForTheBox) {
    vcl::MessageBoxRequest seen;
    bool sawCheckBox = false;
    vcl::SetMessageBoxHook([&](const vcl::MessageBoxRequest& request) {
        seen = request;
        sawCheckBox = request.checked != nullptr;
        if (request.checked) *request.checked = true;
        return vcl::IDNO;
    });
    bool checked = false;
    const int answer =
        vcl::MessageBox(nullptr, u"Overwrite?", u"Packwright", vcl::MB_YESNO | vcl::MB_ICONQUESTION,
                        u"Do not ask again", checked);
    EXPECT_EQ(answer, vcl::IDNO);
    EXPECT_TRUE(seen.text == u"Overwrite?");
    EXPECT_TRUE(seen.caption == u"Packwright");
    EXPECT_EQ(seen.flags, vcl::MB_YESNO | vcl::MB_ICONQUESTION);
    EXPECT_TRUE(seen.checkText == u"Do not ask again");
    EXPECT_TRUE(sawCheckBox);
    EXPECT_TRUE(checked);

    // Without a check box the hook gets none, and the answer is its own.
    EXPECT_EQ(vcl::MessageBox(nullptr, u"Done", u"Packwright", vcl::MB_OK), vcl::IDNO);
    EXPECT_FALSE(sawCheckBox);
    vcl::SetMessageBoxHook(nullptr);
}

TEST(MessageBoxRouting, TerminalModeAnswersWithoutABox) {
    vcl::Application().SetTerminalMode(true);
    bool checked = true;
    EXPECT_EQ(vcl::MessageBox(nullptr, u"Finished.", u"Packwright", vcl::MB_ICONINFORMATION,
                              u"Do not show again", checked),
              vcl::IDOK);
    EXPECT_FALSE(checked);  // left unchecked
    // Nobody can answer a question from a standard input that is no terminal.
    if (!_isatty(0)) {
        EXPECT_EQ(vcl::MessageBox(nullptr, u"Overwrite?", u"Packwright", vcl::MB_YESNO), vcl::IDNO);
    }
    vcl::Application().SetTerminalMode(false);
}

}  // namespace
