/*
 * Tests of MayWriteOutput, the check made before each output is written. They cover when it asks
 * the host about an existing file, how the progress bar is paused while it asks and then restored,
 * how an answer given for the remaining outputs becomes the policy, and that a dangling symbolic
 * link counts as no file. Each case gets a fresh RecordingHost whose scripted answers stand in for
 * the user.
 */
#include "job/OverwriteRule.h"
#include "tests/job/RecordingHost.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// One row per case; exists picks the existing or the missing file, and the last two rows show that
// without a question the policy's second member alone decides.
struct RuleCase {
    bool exists;
    OverwritePolicy policy;
    bool answer;  // the user's answer, when asked
    bool expectAsked;
    bool expectWrite;
};

TEST(OverwriteRule, AsksOnlyForExistingFilesWhenThePolicySaysSo) {
    const RuleCase cases[] = {
        {false, {true, true}, false, false, true},
        {false, {false, false}, false, false, true},  // npn: nothing to keep
        {true, {true, true}, true, true, true},
        {true, {true, true}, false, true, false},
        {true, {false, true}, false, false, true},   // npy
        {true, {false, false}, true, false, false},  // npn
    };
    pwtest::TempDir dir;
    const auto existing = dir / "old.mpg";
    pwtest::WriteBytes(existing, {1, 2, 3});
    const auto missing = dir / "new.mpg";

    int index = 0;
    for (const RuleCase& c : cases) {
        pwtest::RecordingHost host;
        // Divisor 1, so the shown positions are the passed values: 500 becomes 501 while paused
        // and 500 again afterwards.
        host.SetProgressScale({1, 1000});
        host.answers = {c.answer};
        const XString name = XString::FromOsName((c.exists ? existing : missing).string());
        EXPECT_EQ(MayWriteOutput(name, c.policy, host, 500, kProgressError), c.expectWrite)
            << "case " << index;
        EXPECT_EQ(host.questions.size(), c.expectAsked ? 1u : 0u) << "case " << index;
        if (c.expectAsked) {
            EXPECT_EQ(host.questions[0].caption, "File exists");
            EXPECT_EQ(
                host.questions[0].text,
                "The output file already exists\n\nOk to Overwrite ?\n\n" + existing.string());
            // Paused while asking, then the state it had.
            ASSERT_EQ(host.bars.size(), 2u);
            EXPECT_EQ(host.bars[0].state, kProgressPaused);
            // While asking, the bar is shown paused one step ahead of the given position, and
            // afterwards it goes back to the given position and state.
            EXPECT_EQ(host.bars[0].position, 501u);
            EXPECT_EQ(host.bars[1].state, kProgressError);
            EXPECT_EQ(host.bars[1].position, 500u);
        } else {
            EXPECT_TRUE(host.bars.empty());
        }
        ++index;
    }
}

// Answers every question for the rest of the outputs.
struct ForTheRestHost : pwtest::RecordingHost {
    // forTheRest is set only while other outputs remain, so with none left the answer covers only
    // this file.
    bool AskOverwrite(const XString& caption, const XString& text, int32_t othersLeft,
                      bool& forTheRest) override {
        offered.push_back(othersLeft);
        forTheRest = othersLeft > 0;
        return RecordingHost::AskYesNo(caption, text);
    }
    std::vector<int32_t> offered;
};

TEST(OverwriteRule, AnAnswerForTheRestBecomesThePolicy) {
    pwtest::TempDir dir;
    const auto existing = dir / "old.mpg";
    pwtest::WriteBytes(existing, {1});
    const XString name = XString::FromOsName(existing.string());
    for (const bool answer : {false, true}) {
        ForTheRestHost host;
        host.answers = {answer};
        OverwritePolicy rest{true, true};
        // With four outputs left, the answer is taken for the rest, which turns rest into a
        // no-asking policy carrying that answer.
        EXPECT_EQ(MayWriteOutput(name, {true, true}, host, 0, kProgressNormal, 4, &rest), answer);
        EXPECT_EQ(host.offered, std::vector<int32_t>{4});
        EXPECT_FALSE(rest.askBeforeOverwrite);
        EXPECT_EQ(rest.overwriteAnswer, answer);
    }
    // Nothing left to answer for: not offered, the policy stays.
    ForTheRestHost host;
    OverwritePolicy rest{true, true};
    // The question is still asked with 0 outputs left, but rest keeps its values.
    MayWriteOutput(name, {true, true}, host, 0, kProgressNormal, 0, &rest);
    EXPECT_EQ(host.offered, std::vector<int32_t>{0});
    EXPECT_TRUE(rest.askBeforeOverwrite);
}

// The link exists but its target does not, and since links are followed the name counts as
// missing, so writing is allowed without a question.
TEST(OverwriteRule, FollowsLinks) {
    pwtest::TempDir dir;
    const auto dangling = dir / "dangling.mpg";
    if (!pwtest::TryCreateSymlink(dir / "nowhere", dangling))
        GTEST_SKIP() << "symbolic links cannot be made here: " << pwtest::kNoSymlinksReason;
    pwtest::RecordingHost host;
    EXPECT_TRUE(MayWriteOutput(XString::FromOsName(dangling.string()), {true, true}, host, 0,
                               kProgressNormal));
    EXPECT_TRUE(host.questions.empty());
}

}  // namespace
